#pragma once
#include <string_view>

namespace Engine {

// A path named by a catalog or a request must stay inside the content folder it is read from:
// relative, '/'-separated plain names, no "." or ".." segments, no empty segments, no
// backslashes or drive letters, no control characters.
bool IsSafeContentPath(std::string_view path);

}  // namespace Engine
