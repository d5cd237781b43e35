#pragma once
#include <string>
#include <string_view>

#include "Scripts/Utils/CultureInfo.h"

namespace Utils {

// The one way the game turns numbers into text, so every label rounds alike.
//
// A 32-bit float is first taken to seven significant decimal digits; the fixed formats
// ("F0", "F1", ... "F9") and the custom formats "0.#", "0.##", ... then round the remaining
// digit half away from zero (12.5 "F0" -> "13", 999.95 "0.#" -> "1000"). The default text is
// the general format with at most seven significant digits (5.6000004 -> "5.6"), in scientific
// form ("1.5E+07") only below 1e-5 or from 1e7 on. A result that rounds to zero has no sign.
class NumberFormat {
public:
    static std::string ToString(float value, const CultureInfo& culture = CultureInfo::Current());
    // Throws std::invalid_argument for a format other than "", "G", "Fn" or "0.#...".
    static std::string ToString(float value, std::string_view format,
                                const CultureInfo& culture = CultureInfo::Current());
    // Plain integer text without group separators.
    static std::string ToString(int value, const CultureInfo& culture = CultureInfo::Current());
};

}  // namespace Utils
