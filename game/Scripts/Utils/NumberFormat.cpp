/*
 * Turns floats and ints into text for a culture, rounding on decimal digits instead of in binary.
 * A finite float is first cut to seven digits and a point position; FixedText then scales, rounds
 * and pads those digits, while GeneralText trims them and chooses plain or scientific form. Values
 * that are not finite must leave before that step, since the digit code cannot read them, and they
 * come out as the culture's symbols.
 */
#include "Scripts/Utils/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Utils {

namespace {

// A finite float taken to seven significant digits: value = 0.digits x 10^pointPos.
struct SevenDigits {
    bool negative = false;
    std::string digits;  // exactly seven
    // 12.5 is "1250000" with pointPos 2, and 0.05 is "5000000" with pointPos -1.
    int pointPos = 0;    // digits before the decimal point (may be <= 0 or > 7)
    bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

SevenDigits TakeSevenDigits(float value) {
    // %.6e rounds the float's exact binary value correctly to seven significant digits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(value));
    SevenDigits d;
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    d.digits.push_back(*p++);
    if (*p == '.') ++p;
    while (*p >= '0' && *p <= '9') d.digits.push_back(*p++);
    int exponent = 0;
    if (*p == 'e' || *p == 'E') exponent = std::atoi(p + 1);
    // printf puts one digit before the point and this form puts none, hence one more.
    d.pointPos = exponent + 1;
    // Negative zero is printed with a minus, so the sign is dropped here for both kinds of text.
    if (d.IsZero()) {
        d.pointPos = 1;
        d.negative = false;
    }
    return d;
}

// round_half_away(|value| x 10^decimals) as decimal digits.
std::string ScaledRounded(const SevenDigits& d, int decimals) {
    // How many of the seven digits survive. 999.95 with one decimal keeps four, "9999"; the next
    // digit is 5, so it becomes "10000", which is read as 1000.0.
    const int kept = d.pointPos + decimals;
    const int n = static_cast<int>(d.digits.size());
    // Places beyond the seventh digit are filled with zeros: 16777216 without decimals gives
    // "16777220".
    if (kept >= n) return d.digits + std::string(static_cast<size_t>(kept - n), '0');
    // Below a tenth of the last place nothing can round up. With kept at 0 it still can: 0.5
    // without decimals looks at its first digit and becomes 1.
    if (kept < 0) return "0";
    std::string r = d.digits.substr(0, static_cast<size_t>(kept));
    if (r.empty()) r = "0";
    if (d.digits[static_cast<size_t>(kept)] >= '5') {
        // The carry turns trailing nines into zeros; if it runs off the front, the number grows by
        // a digit.
        int i = static_cast<int>(r.size()) - 1;
        while (i >= 0 && r[static_cast<size_t>(i)] == '9') r[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            r.insert(r.begin(), '1');
        else
            ++r[static_cast<size_t>(i)];
    }
    return r;
}

// Zero arrives as a run of zeros, and FixedText recognises it by comparing with a single "0".
std::string StripLeadingZeros(std::string s) {
    size_t first = s.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    return s.substr(first);
}

std::string NonFinite(float value, const CultureInfo& culture) {
    if (std::isnan(value)) return culture.nanSymbol;
    return value > 0 ? culture.positiveInfinitySymbol : culture.negativeInfinitySymbol;
}

// decimals fixed digits; optional: how many of the trailing ones may be dropped when zero.
std::string FixedText(float value, int decimals, int optionalDecimals, const CultureInfo& culture) {
    if (!std::isfinite(value)) return NonFinite(value, culture);
    SevenDigits d = TakeSevenDigits(value);
    std::string r = StripLeadingZeros(ScaledRounded(d, decimals));
    // Tested after rounding: -0.04 with one decimal has become "0" and must lose its minus.
    bool isZero = r == "0";
    // Guarantees a digit before the point. 0.05 with two decimals is "5", padded to "005" and
    // split into "0" and "05".
    if (static_cast<int>(r.size()) <= decimals) r.insert(0, static_cast<size_t>(decimals + 1) - r.size(), '0');
    std::string integer = r.substr(0, r.size() - static_cast<size_t>(decimals));
    std::string fraction = r.substr(r.size() - static_cast<size_t>(decimals));
    int drop = 0;
    while (drop < optionalDecimals && !fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
        ++drop;
    }
    std::string out = (d.negative && !isZero) ? culture.negativeSign : std::string();
    out += integer;
    // The separator goes too when the whole fraction has been dropped.
    if (!fraction.empty()) out += culture.decimalSeparator + fraction;
    return out;
}

std::string GeneralText(float value, const CultureInfo& culture) {
    if (!std::isfinite(value)) return NonFinite(value, culture);
    SevenDigits d = TakeSevenDigits(value);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = d.negative ? culture.negativeSign : std::string();
    if (d.IsZero()) return "0";
    const int exponent = d.pointPos - 1;
    if (exponent > -5 && exponent < 7) {
        if (d.pointPos <= 0) {
            // 0.05 has pointPos -1, so one zero stands between the separator and the "5".
            out += "0" + culture.decimalSeparator + std::string(static_cast<size_t>(-d.pointPos), '0') + digits;
        } else if (d.pointPos >= static_cast<int>(digits.size())) {
            // Puts back the integer zeros that trimming removed: 150 is "15" with pointPos 3.
            out += digits + std::string(static_cast<size_t>(d.pointPos) - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(d.pointPos)) + culture.decimalSeparator +
                   digits.substr(static_cast<size_t>(d.pointPos));
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += culture.decimalSeparator + digits.substr(1);
    char exp[16];
    // The exponent has at least two digits, so 15000000 becomes "1.5E+07".
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
}

}  // namespace

std::string NumberFormat::ToString(float value, const CultureInfo& culture) { return GeneralText(value, culture); }

std::string NumberFormat::ToString(float value, std::string_view format, const CultureInfo& culture) {
    if (format.empty() || format == "G" || format == "g") return GeneralText(value, culture);
    // Exactly one precision digit is accepted; "F" alone and "F10" fall through to the exception.
    if ((format[0] == 'F' || format[0] == 'f') && format.size() == 2 && format[1] >= '0' && format[1] <= '9')
        return FixedText(value, format[1] - '0', 0, culture);
    if (format.size() >= 3 && format.substr(0, 2) == "0." &&
        format.find_first_not_of('#', 2) == std::string_view::npos) {
        // The length without "0." is the number of optional decimals, 2 for "0.##".
        int optional = static_cast<int>(format.size()) - 2;
        return FixedText(value, optional, optional, culture);
    }
    if (format == "0") return FixedText(value, 0, 0, culture);
    throw std::invalid_argument("unsupported number format \"" + std::string(format) + "\"");
}

std::string NumberFormat::ToString(int value, const CultureInfo& culture) {
    if (value >= 0) return std::to_string(value);
    // Through unsigned so the most negative int has a text too.
    unsigned magnitude = 0u - static_cast<unsigned>(value);
    return culture.negativeSign + std::to_string(magnitude);
}

}  // namespace Utils
