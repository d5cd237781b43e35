/*
 * Checks a content path segment by segment, without touching the file system.
 */
#include "content/ContentPath.h"

namespace Engine {

bool IsSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    // The bound includes size(), so "a/" yields a last empty segment and is refused, while "a/b"
    // ends with start at 4.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Engine
