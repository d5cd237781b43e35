#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Utils {

// Fills "{0}", "{1}", ... of an authored text with ready-made argument texts. Authored texts
// may be wrong, so this never throws: an item that is not a plain index of a given argument
// ("{2}" with two arguments, "{x}", "{0:F1}", an unclosed "{") stays as written, and "{{" and
// "}}" stand for single braces.
class TextFormat {
public:
    static std::string Format(std::string_view format, const std::vector<std::string>& args);
};

}  // namespace Utils
