#include "serialization/FieldRange.h"

#include <cmath>
#include <string>

#include "serialization/Json.h"
#include "serialization/ReadState.h"

namespace Engine {

void CheckFieldRange(const Json& json, const FieldRange& range, ReadState& state) {
    if (json.is_number()) {
        const double value = json.get<double>();
        if (!std::isfinite(value) || value < range.min || value > range.max)
            state.Fail("the number " + json.dump() + " is outside " + Json(range.min).dump() + " to " +
                       Json(range.max).dump());
        return;
    }
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            ReadState::Scope scope(state, std::string_view(it.key()));
            CheckFieldRange(*it, range, state);
        }
    } else if (json.is_array()) {
        for (size_t i = 0; i < json.size(); ++i) {
            ReadState::Scope scope(state, i);
            CheckFieldRange(json[i], range, state);
        }
    }
}

}  // namespace Engine
