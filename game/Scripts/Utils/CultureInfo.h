#pragma once
#include <string>

namespace Utils {

// The separators and symbols a number text is written with. The game shows numbers in the
// player's culture; the default (and what floating damage texts always use) is invariant.
struct CultureInfo {
    std::string name = "";
    std::string decimalSeparator = ".";
    std::string negativeSign = "-";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";

    static const CultureInfo& Invariant();
    // The current application's culture (invariant until set). Main thread only, like every text
    // the game formats.
    static const CultureInfo& Current();
    static void SetCurrent(const CultureInfo& culture);
};

}  // namespace Utils
