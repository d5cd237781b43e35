#include "serialization/FieldRange.h"

#include <cmath>
#include <string>

#include "serialization/Json.h"
#include "serialization/ReadState.h"

namespace Engine {

namespace {
// A ranged field holds a number, or numbers a level or two down (a vector, a list of points);
// anything nested deeper is not of its type, and the field's reader says so.
constexpr int kMaxRangeDepth = 4;

void Check(const Json& json, const FieldRange& range, ReadState& state, int depth) {
    if (json.is_number()) {
        const double value = json.get<double>();
        if (!std::isfinite(value) || value < range.min || value > range.max)
            state.Fail("the number " + json.dump() + " is outside " + Json(range.min).dump() + " to " +
                       Json(range.max).dump());
        return;
    }
    if (depth >= kMaxRangeDepth) return;
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            ReadState::Scope scope(state, std::string_view(it.key()));
            Check(*it, range, state, depth + 1);
        }
    } else if (json.is_array()) {
        for (size_t i = 0; i < json.size(); ++i) {
            ReadState::Scope scope(state, i);
            Check(json[i], range, state, depth + 1);
        }
    }
}
}  // namespace

void CheckFieldRange(const Json& json, const FieldRange& range, ReadState& state) { Check(json, range, state, 0); }

}  // namespace Engine
