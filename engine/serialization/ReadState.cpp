/*
 * Builds the key path of the value being read from the current segments and throws it with the
 * problem when a read fails.
 */
#include "serialization/ReadState.h"

#include "serialization/SerializationError.h"

namespace Engine {

std::string ReadState::Path() const {
    std::string path;
    for (const Segment& s : _segments) {
        if (s.isIndex) {
            path += "[" + std::to_string(s.index) + "]";
        } else {
            // The first key takes no dot: points, 2, x gives points[2].x.
            if (!path.empty()) path += '.';
            path += s.key;
        }
    }
    return path;
}

void ReadState::Fail(const std::string& problem) const { throw SerializationError(Path(), problem); }

}  // namespace Engine
