#pragma once
#include "serialization/JsonFwd.h"

namespace Engine {

class ReadState;

// The bounds an authored number must keep, given as a field's third argument:
//     v("radius", _radius, FieldRange{0, 1e4});
// For a field of several numbers (a vector, a list of points) every number in it must keep
// them. A value outside fails the load, naming the field; writing ignores the range.
struct FieldRange {
    double min;
    double max;
};

// Fails state at the first number of json outside range (or not finite).
void CheckFieldRange(const Json& json, const FieldRange& range, ReadState& state);

}  // namespace Engine
