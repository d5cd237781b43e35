/*
 * Copies the text from left to right in a single pass, so braces inside an inserted argument are
 * not read as items.
 */
#include "Scripts/Utils/TextFormat.h"

namespace Utils {

std::string TextFormat::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Doubled braces are tested before items, so "{{0}}" gives "{0}" and not an argument.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool tooBig = false;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                // The flag stays set, so a long run of digits that overflows index back to a small
                // number is still refused.
                tooBig = tooBig || index > args.size();
                ++j;
            }
            if (j > i + 1 && j < format.size() && format[j] == '}' && !tooBig && index < args.size()) {
                out += args[index];
                i = j + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace Utils
