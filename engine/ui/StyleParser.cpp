/*
 * Turns style sheet text into typed StyleDeclaration values. ParseDeclaration expands shorthands
 * such as margin or flex into longhands and passes single values to ParseLonghand, which picks a
 * value parser by the property's kind; the transition shorthand fills its four lists itself.
 * ParseInlineStyle splits a whole style text and sets aside custom properties and values that
 * contain var(), since those need SubstituteVars before they can be parsed. Failure is reported
 * through a false result or an error text, and nothing is kept between calls except constant
 * tables.
 */
#include "ui/StyleParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace Engine::UI {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold for non-ASCII bytes.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Reads a number from the front of the text and leaves what follows it, usually a unit, in rest.
// For "-.5px" the sign is taken off first, "0.5px" is parsed, and the result is -0.5 with "px"
// left over. rest points into the caller's text, so that text must outlive it. On failure neither
// value nor rest is written.
bool ParseFloatPrefix(std::string_view s, float& value, std::string_view& rest) {
    s = TrimView(s);
    size_t start = 0;
    bool negative = false;
    if (start < s.size() && (s[start] == '+' || s[start] == '-')) negative = s[start++] == '-';
    // from_chars takes neither a sign nor a bare ".5"; style sheets allow both.
    std::string digits;
    const bool leadingDot = start < s.size() && s[start] == '.';
    if (leadingDot) digits = "0";
    digits.append(s.substr(start));
    float v = 0.f;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars also reads "inf" and "nan", so those are turned away here along with text that
    // has no number and numbers too large for a float.
    if (ec != std::errc() || !std::isfinite(v)) return false;
    // The added "0" is in digits but not in the source text, so it must not count as consumed. For
    // ".5s" the parser stops after 3 characters of "0.5s", which is 2 characters of the source.
    size_t consumed = static_cast<size_t>(ptr - digits.data()) - (leadingDot ? 1 : 0);
    value = negative ? -v : v;
    rest = s.substr(start + consumed);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects the digits without the "#". They are all checked first because HexDigit answers -1 for
// other characters, which the arithmetic below would turn into a wrong colour instead of an error.
bool ParseHexColor(std::string_view h, Engine::Color& out) {
    for (char c : h)
        if (HexDigit(c) < 0) return false;
    auto pair = [&](size_t i) { return (HexDigit(h[i]) * 16 + HexDigit(h[i + 1])) / 255.f; };
    // A single digit stands for the same digit twice: 16 * d + d is 17 * d, so "f" gives 255 and
    // "8" gives 136, just as "ff" and "88" do.
    auto single = [&](size_t i) { return HexDigit(h[i]) * 17 / 255.f; };
    switch (h.size()) {
        case 3: out = {single(0), single(1), single(2), 1.f}; return true;
        case 4: out = {single(0), single(1), single(2), single(3)}; return true;
        case 6: out = {pair(0), pair(2), pair(4), 1.f}; return true;
        case 8: out = {pair(0), pair(2), pair(4), pair(6)}; return true;
        default: return false;
    }
}

// Keys are lower case, so callers lower the text before looking it up. "green" is the half-bright
// CSS green and "lime" the full one.
const std::unordered_map<std::string, Engine::Color>& NamedColors() {
    static const std::unordered_map<std::string, Engine::Color> m = {
        {"transparent", {0, 0, 0, 0}}, {"clear", {0, 0, 0, 0}},     {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},       {"red", {1, 0, 0, 1}},       {"green", {0, 128 / 255.f, 0, 1}},
        {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},      {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}},   {"gray", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"grey", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},       {"orange", {1, 165 / 255.f, 0, 1}},
    };
    return m;
}

struct KeywordTable {
    const char* name;
    uint8_t value;
};

// Compares exactly, so v must already be lower case. Without a match out keeps its old value.
bool LookupKeyword(std::initializer_list<KeywordTable> table, const std::string& v, uint8_t& out) {
    for (auto& e : table)
        if (v == e.name) {
            out = e.value;
            return true;
        }
    return false;
}

template <class E>
constexpr uint8_t U(E e) {
    return static_cast<uint8_t>(e);
}

// Maps a keyword to the enum value of its property, stored as a byte so that one field can serve
// every keyword property. The id decides which enum the byte belongs to, so a reader must cast it
// back by the same id.
bool ParseKeyword(PropertyId id, const std::string& v, uint8_t& out) {
    switch (id) {
        case PropertyId::Display: return LookupKeyword({{"flex", U(Display::Flex)}, {"none", U(Display::None)}}, v, out);
        case PropertyId::Visibility:
            return LookupKeyword({{"visible", U(Visibility::Visible)}, {"hidden", U(Visibility::Hidden)}}, v, out);
        case PropertyId::Position:
            return LookupKeyword({{"relative", U(Position::Relative)}, {"absolute", U(Position::Absolute)}}, v, out);
        case PropertyId::FlexDirection:
            return LookupKeyword({{"column", U(FlexDirection::Column)},
                                  {"column-reverse", U(FlexDirection::ColumnReverse)},
                                  {"row", U(FlexDirection::Row)},
                                  {"row-reverse", U(FlexDirection::RowReverse)}},
                                 v, out);
        case PropertyId::FlexWrap:
            return LookupKeyword(
                {{"nowrap", U(Wrap::NoWrap)}, {"wrap", U(Wrap::Wrap)}, {"wrap-reverse", U(Wrap::WrapReverse)}}, v, out);
        case PropertyId::JustifyContent:
            return LookupKeyword({{"flex-start", U(Justify::FlexStart)},
                                  {"center", U(Justify::Center)},
                                  {"flex-end", U(Justify::FlexEnd)},
                                  {"space-between", U(Justify::SpaceBetween)},
                                  {"space-around", U(Justify::SpaceAround)},
                                  {"space-evenly", U(Justify::SpaceEvenly)}},
                                 v, out);
        case PropertyId::AlignItems:
        case PropertyId::AlignSelf:
        case PropertyId::AlignContent:
            return LookupKeyword({{"auto", U(Align::Auto)},
                                  {"flex-start", U(Align::FlexStart)},
                                  {"center", U(Align::Center)},
                                  {"flex-end", U(Align::FlexEnd)},
                                  {"stretch", U(Align::Stretch)}},
                                 v, out);
        case PropertyId::FontWeight: {
            if (LookupKeyword({{"normal", U(FontWeight::Normal)}, {"bold", U(FontWeight::Bold)}}, v, out)) return true;
            float n;
            if (!ParseNumber(v, n)) return false;
            // Numeric weights collapse to the two available ones: 500 becomes Normal, 600 and 700
            // become Bold.
            out = U(n >= 600.f ? FontWeight::Bold : FontWeight::Normal);
            return true;
        }
        case PropertyId::TextAlign:
            return LookupKeyword({{"left", U(HorizontalAlign::Left)},
                                  {"center", U(HorizontalAlign::Center)},
                                  {"right", U(HorizontalAlign::Right)}},
                                 v, out);
        case PropertyId::VerticalAlign:
            return LookupKeyword({{"top", U(VerticalAlign::Top)},
                                  {"middle", U(VerticalAlign::Middle)},
                                  {"center", U(VerticalAlign::Middle)},
                                  {"bottom", U(VerticalAlign::Bottom)}},
                                 v, out);
        case PropertyId::WhiteSpace:
            return LookupKeyword({{"normal", U(WhiteSpace::Normal)}, {"nowrap", U(WhiteSpace::NoWrap)}}, v, out);
        case PropertyId::Overflow:
            return LookupKeyword({{"visible", U(Overflow::Visible)}, {"hidden", U(Overflow::Hidden)}}, v, out);
        default: return false;
    }
}

// Takes the text in its original case, because the name inside the brackets is kept as written.
// "none" succeeds with the empty image set just above it, while empty brackets are an error.
bool ParseImage(std::string_view text, BackgroundImage& out) {
    std::string v(TrimView(text));
    out = {};
    if (v == "none") return true;
    for (const char* fn : {"url(", "resource("}) {
        size_t n = std::strlen(fn);
        // Being longer than the prefix guarantees that the closing bracket is a character of its
        // own, so the length computed below cannot wrap around. For url("coin"), 11 characters
        // with a prefix of 4, it takes the 6 characters of "coin" with its quotes.
        if (v.size() > n && v.compare(0, n, fn) == 0 && v.back() == ')') {
            std::string inner(TrimView(std::string_view(v).substr(n, v.size() - n - 1)));
            // At least two characters are needed, or a lone quote would count as both the opening
            // and the closing one.
            if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
                inner = inner.substr(1, inner.size() - 2);
            if (inner.empty()) return false;
            out.sprite = inner;
            return true;
        }
    }
    return false;
}

StyleDeclaration Decl(PropertyId id) { return StyleDeclaration{id, {}}; }

// Parses one value for one longhand. d is reset first, so callers may reuse the same object for
// several properties; after a failure its contents must not be used.
bool ParseLonghand(PropertyId id, const std::string& raw, StyleDeclaration& d, std::string& error) {
    d = Decl(id);
    std::string v = Lower(TrimView(raw));
    // Checked before the kind is looked at, so these two words work for every property. Only the
    // flag is set, and the value itself keeps its default.
    if (v == "initial" || v == "unset") {
        d.value.initial = true;
        return true;
    }
    auto bad = [&] {
        error = "invalid value '" + std::string(TrimView(raw)) + "' for " + NameOf(id);
        return false;
    };
    switch (InfoOf(id).kind) {
        case ValueKind::Keyword:
            if (!ParseKeyword(id, v, d.value.keyword)) return bad();
            return true;
        case ValueKind::Length:
            if (!ParseLength(v, d.value.length[0])) return bad();
            // ParseLength accepts "none" for any length, but here it only has a meaning as "no
            // limit" on the two maximum sizes.
            if (d.value.length[0].IsNone() && id != PropertyId::MaxWidth && id != PropertyId::MaxHeight) return bad();
            return true;
        case ValueKind::Number: {
            float n;
            if (id == PropertyId::Rotate) {
                if (!ParseAngle(v, n)) return bad();
            } else if (id == PropertyId::Opacity && !v.empty() && v.back() == '%') {
                if (!ParseNumber(std::string_view(v).substr(0, v.size() - 1), n)) return bad();
                n /= 100.f;
            } else {
                std::string_view nv = v;
                // Plain numbers may carry "px", so "2px" and "2" give the same value. The size
                // test keeps a bare "px" whole, which then fails as a number.
                if (nv.size() > 2 && nv.substr(nv.size() - 2) == "px") nv.remove_suffix(2);
                if (!ParseNumber(nv, n)) return bad();
            }
            d.value.number = n;
            return true;
        }
        case ValueKind::Color:
            if (!ParseColor(v, d.value.color)) return bad();
            return true;
        case ValueKind::Length2: {
            auto parts = SplitTopLevel(v, ' ');
            if (parts.empty() || parts.size() > 2) return bad();
            if (id == PropertyId::TransformOrigin) {
                // Keywords may come in either order ("top left"); a lone one centres the other axis.
                Length x = Length::Percent(50), y = Length::Percent(50);
                bool xSet = false;
                for (size_t i = 0; i < parts.size(); ++i) {
                    const std::string& p = parts[i];
                    if (p == "left" || p == "right") {
                        x = Length::Percent(p == "left" ? 0.f : 100.f);
                        xSet = true;
                    } else if (p == "top" || p == "bottom") {
                        y = Length::Percent(p == "top" ? 0.f : 100.f);
                    } else if (p == "center") {
                    } else {
                        Length l;
                        if (!ParseLength(p, l) || !l.IsDefinite()) return bad();
                        // Only a length in first place goes to x. In "center 10px" the length
                        // comes second, so x stays at 50% and y becomes 10px; in "10px" alone y
                        // stays at 50%.
                        if (i == 0 && !xSet) {
                            x = l;
                            xSet = true;
                        } else {
                            y = l;
                        }
                    }
                }
                d.value.length[0] = x;
                d.value.length[1] = y;
                return true;
            }
            // A missing second value means zero, so "10px" gives 10px and 0. Both must be
            // definite, which shuts out the "auto" and "none" that ParseLength lets through.
            Length a, b = Length::Px(0);
            if (!ParseLength(parts[0], a) || !a.IsDefinite()) return bad();
            if (parts.size() == 2 && (!ParseLength(parts[1], b) || !b.IsDefinite())) return bad();
            d.value.length[0] = a;
            d.value.length[1] = b;
            return true;
        }
        case ValueKind::Vector2: {
            auto parts = SplitTopLevel(v, ' ');
            if (parts.empty() || parts.size() > 3) return bad();
            float x, y;
            if (!ParseNumber(parts[0], x)) return bad();
            // One number applies to both axes: "2" gives 2 and 2, "2 3" gives 2 and 3. A third
            // part is accepted but not read.
            y = x;
            if (parts.size() >= 2 && !ParseNumber(parts[1], y)) return bad();
            d.value.vec = {x, y};
            return true;
        }
        case ValueKind::Image:
            // Uses raw and not the lowered v, because lowering would change the case of the sprite
            // name.
            if (!ParseImage(raw, d.value.image)) return bad();
            return true;
        case ValueKind::List: {
            auto items = SplitTopLevel(v, ',');
            if (items.empty()) return bad();
            // Splitting on commas keeps empty items, so a stray comma as in "1s,,2s" reaches the
            // item parser as empty text and fails the whole list.
            for (auto& item : items) {
                std::string t(TrimView(item));
                if (id == PropertyId::TransitionProperty) {
                    if (t.empty()) return bad();
                    // The short name must be replaced here too, so that a transition names the
                    // property the same way as its declaration does.
                    d.value.names.push_back(t == "tint" ? "background-tint" : t);
                } else if (id == PropertyId::TransitionTimingFunction) {
                    Ease e;
                    if (!ParseEase(t, e)) return bad();
                    d.value.eases.push_back(e);
                } else {
                    float s;
                    if (!ParseTime(t, s)) return bad();
                    d.value.numbers.push_back(s);
                }
            }
            return true;
        }
    }
    return bad();
}

// 1-4 values in CSS box order (top, right, bottom, left) onto the four longhands given in that order.
bool ParseBox(const std::string& value, const PropertyId (&ids)[4], std::vector<StyleDeclaration>& out,
              std::string& error) {
    auto parts = SplitTopLevel(value, ' ');
    if (parts.empty() || parts.size() > 4) {
        error = "expected 1 to 4 values, got '" + value + "'";
        return false;
    }
    // The row is the number of values less one, the column is the side, and the entry is the part
    // to use. "1px 2px 3px" uses row {0, 1, 2, 1}: top 1px, right 2px, bottom 3px, left 2px again.
    static constexpr int kPick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    for (int side = 0; side < 4; ++side) {
        StyleDeclaration d;
        // A bad later part leaves the earlier sides in out; ParseDeclaration removes them when
        // this returns false.
        if (!ParseLonghand(ids[side], parts[kPick[parts.size() - 1][side]], d, error)) return false;
        out.push_back(std::move(d));
    }
    return true;
}

}  // namespace

// Returns a view into the same characters without copying, so the result is valid only as long as
// the text behind s.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits at separators that are outside quotes and round brackets, so "2px rgb(0, 0, 0)" splits at
// spaces into two parts, not four. Each part is trimmed, and quotes stay in it.
std::vector<std::string> SplitTopLevel(std::string_view s, char separator) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    char quote = 0;
    auto flush = [&] {
        std::string_view t = TrimView(cur);
        // Empty parts are kept only for commas, where a gap is an error the caller should see.
        // Repeated spaces or a closing semicolon yield no part.
        if (!t.empty() || separator == ',') out.emplace_back(t);
        cur.clear();
    };
    for (char c : s) {
        // Inside quotes brackets and separators are plain text, and only the same kind of quote
        // ends the stretch.
        if (quote) {
            cur += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        // A space as separator stands for any whitespace, so tabs and line breaks split too.
        bool isSep = separator == ' ' ? std::isspace(static_cast<unsigned char>(c)) != 0 : c == separator;
        if (isSep && depth == 0) {
            flush();
            continue;
        }
        cur += c;
    }
    flush();
    if (separator == ' ') out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    return out;
}

// Succeeds only if nothing but whitespace follows the number, so "3px" is not a number.
// ParseDeclaration relies on this to tell numbers from other parts, and out is written only on
// success.
bool ParseNumber(std::string_view text, float& out) {
    std::string_view rest;
    float v;
    if (!ParseFloatPrefix(text, v, rest)) return false;
    if (!TrimView(rest).empty()) return false;
    out = v;
    return true;
}

// Also answers true for "auto" and "none", so callers that need a real size must test the result.
// A number without a unit counts as pixels, "10" being the same as "10px".
bool ParseLength(std::string_view text, Length& out) {
    std::string v = Lower(TrimView(text));
    if (v == "auto") {
        out = Length::Auto();
        return true;
    }
    if (v == "none") {
        out = Length::None();
        return true;
    }
    std::string_view rest;
    float n;
    if (!ParseFloatPrefix(v, n, rest)) return false;
    rest = TrimView(rest);
    if (rest.empty() || rest == "px") {
        out = Length::Px(n);
        return true;
    }
    if (rest == "%") {
        out = Length::Percent(n);
        return true;
    }
    return false;
}

// Converts to seconds, "250ms" giving 0.25. A bare number passes only when it is zero, and the
// units must be lower case.
bool ParseTime(std::string_view text, float& seconds) {
    std::string_view rest;
    float n;
    if (!ParseFloatPrefix(text, n, rest)) return false;
    rest = TrimView(rest);
    if (rest == "s") seconds = n;
    else if (rest == "ms") seconds = n / 1000.f;
    else if (rest.empty() && n == 0.f) seconds = 0.f;
    else return false;
    // A negative time is refused only after seconds has been written, so the output counts only
    // when the result is true.
    return seconds >= 0.f;
}

// Converts to degrees: "0.25turn" and "100grad" both give 90. A bare number is already in degrees.
bool ParseAngle(std::string_view text, float& degrees) {
    std::string_view rest;
    float n;
    if (!ParseFloatPrefix(text, n, rest)) return false;
    rest = TrimView(rest);
    if (rest.empty() || rest == "deg") degrees = n;
    else if (rest == "turn") degrees = n * 360.f;
    else if (rest == "rad") degrees = n * Mathf::Rad2Deg;
    else if (rest == "grad") degrees = n * 0.9f;
    else return false;
    return true;
}

bool ParseEase(std::string_view text, Ease& out) {
    std::string v = Lower(TrimView(text));
    // Looked up first, because the plain CSS words name no curve family; here they stand for the
    // quadratic ones.
    static const std::unordered_map<std::string, Ease> css = {
        {"linear", Ease::Linear},  {"ease", Ease::OutQuad},        {"ease-in", Ease::InQuad},
        {"ease-out", Ease::OutQuad}, {"ease-in-out", Ease::InOutQuad},
    };
    auto it = css.find(v);
    if (it != css.end()) {
        out = it->second;
        return true;
    }
    // "ease-in-out-sine" -> "InOutSine"; the tween names are accepted as written.
    std::string name = v;
    if (name.rfind("ease-", 0) == 0) {
        std::string rest = name.substr(5), built;
        bool up = true;
        for (char c : rest) {
            if (c == '-') {
                up = true;
                continue;
            }
            built += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            up = false;
        }
        name = built;
    }
    // EaseFromName takes the name or throws, and an exception becomes a plain false. The
    // transition shorthand depends on that, since it tries each word as an easing before treating
    // it as a property name.
    try {
        out = EaseFromName(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseColor(std::string_view text, Engine::Color& out) {
    std::string v = Lower(TrimView(text));
    if (v.empty()) return false;
    if (v[0] == '#') return ParseHexColor(std::string_view(v).substr(1), out);
    auto named = NamedColors().find(v);
    if (named != NamedColors().end()) {
        out = named->second;
        return true;
    }
    // Both spellings take three or four components, so alpha may also be given to rgb(), and it
    // defaults to 1.
    bool rgba = v.rfind("rgba(", 0) == 0;
    if ((rgba || v.rfind("rgb(", 0) == 0) && v.back() == ')') {
        size_t open = v.find('(');
        // The length leaves out the opening bracket, all before it and the closing bracket. For
        // "rgb(1,2,3)", 10 characters with the bracket at 3, it takes the 5 characters "1,2,3".
        auto parts = SplitTopLevel(std::string_view(v).substr(open + 1, v.size() - open - 2), ',');
        if (parts.size() != 3 && parts.size() != 4) return false;
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < parts.size(); ++i) {
            std::string_view p = TrimView(parts[i]);
            bool percent = !p.empty() && p.back() == '%';
            if (percent) p.remove_suffix(1);
            if (!ParseNumber(p, c[i])) return false;
            // A percentage is divided by 100 for any component, otherwise colour channels run from
            // 0 to 255 and alpha is already 0 to 1. "rgba(255, 0, 50%, 0.5)" becomes 1, 0, 0.5,
            // 0.5.
            if (percent) c[i] /= 100.f;
            else if (i < 3) c[i] /= 255.f;
        }
        // Values out of range are clamped, not refused: a channel of 300 becomes 1.
        out = {Mathf::Clamp01(c[0]), Mathf::Clamp01(c[1]), Mathf::Clamp01(c[2]), Mathf::Clamp01(c[3])};
        return true;
    }
    return false;
}

// Appends one declaration for a longhand or several for a shorthand, and on failure leaves out as
// it was. unknown is true only when no property has that name, which lets the caller tell it from
// a bad value.
bool ParseDeclaration(const std::string& rawName, const std::string& value, std::vector<StyleDeclaration>& out,
                      std::string& error, bool& unknown) {
    unknown = false;
    std::string name = Lower(TrimView(rawName));
    std::string v(TrimView(value));
    if (v.empty()) {
        error = "empty value for " + name;
        return false;
    }
    if (name == "tint") name = "background-tint";
    const size_t before = out.size();
    // Shorthands append as they go, so a late failure has to undo the earlier parts. In "border:
    // 2px nonsense" the four widths are already in out when the colour fails, and this drops them.
    auto fail = [&] {
        out.resize(before);
        return false;
    };
    using P = PropertyId;
    if (name == "margin") {
        static const P ids[4] = {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft};
        return ParseBox(v, ids, out, error) || fail();
    }
    if (name == "padding") {
        static const P ids[4] = {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft};
        return ParseBox(v, ids, out, error) || fail();
    }
    if (name == "border-width") {
        static const P ids[4] = {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth};
        return ParseBox(v, ids, out, error) || fail();
    }
    if (name == "border-color") {
        static const P ids[4] = {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor};
        return ParseBox(v, ids, out, error) || fail();
    }
    if (name == "border-radius") {
        // Corners run clockwise from the top left, the order in which ParseBox hands out its
        // values.
        static const P ids[4] = {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
                                 P::BorderBottomLeftRadius};
        return ParseBox(v, ids, out, error) || fail();
    }
    if (name == "border") {
        // width and colour in either order
        std::string widthText, colorText;
        for (auto& part : SplitTopLevel(v, ' ')) {
            float n;
            std::string_view pv = part;
            if (pv.size() > 2 && pv.substr(pv.size() - 2) == "px") pv.remove_suffix(2);
            // Parts are told apart by form: in "1px solid red" the number is the width, "solid" is
            // dropped and "red" is left as the colour. A word that is no colour fails later, in
            // border-color.
            if (ParseNumber(pv, n)) widthText = part;
            else if (part != "solid") colorText = part;
        }
        if (widthText.empty() && colorText.empty()) {
            error = "invalid value '" + v + "' for border";
            return false;
        }
        // A part that was not given adds no declarations, so "border: 2px" leaves the colours to
        // other rules.
        if (!widthText.empty() && !ParseDeclaration("border-width", widthText, out, error, unknown)) return fail();
        if (!colorText.empty() && !ParseDeclaration("border-color", colorText, out, error, unknown)) return fail();
        return true;
    }
    if (name == "flex") {
        std::string lv = Lower(v);
        // These are the values for "none" and "auto" before each changes its one difference,
        // giving 0 0 auto and 1 1 auto.
        std::string grow = "0", shrink = "1", basis = "auto";
        if (lv == "none") {
            shrink = "0";
        } else if (lv == "auto") {
            grow = "1";
        } else {
            auto parts = SplitTopLevel(lv, ' ');
            if (parts.empty() || parts.size() > 3) {
                error = "invalid value '" + v + "' for flex";
                return false;
            }
            grow = parts[0];
            // Once a grow factor is given the basis falls to zero instead of auto, so "flex: 1"
            // means 1 1 0%.
            basis = "0%";
            if (parts.size() >= 2) {
                float n;
                // With two parts the second may be either: "2 0" sets shrink to 0, while "2 100px"
                // sets the basis because "100px" is not a pure number.
                if (ParseNumber(parts[1], n)) shrink = parts[1];
                else basis = parts[1];
            }
            if (parts.size() == 3) basis = parts[2];
        }
        StyleDeclaration d;
        if (!ParseLonghand(P::FlexGrow, grow, d, error)) return fail();
        out.push_back(d);
        if (!ParseLonghand(P::FlexShrink, shrink, d, error)) return fail();
        out.push_back(d);
        if (!ParseLonghand(P::FlexBasis, basis, d, error)) return fail();
        out.push_back(d);
        return true;
    }
    if (name == "transition") {
        // The four lists run in parallel: entry i of each describes the same transition. Every
        // comma-separated item must therefore add exactly one entry to all of them, with defaults
        // for what it leaves out.
        StyleDeclaration props = Decl(P::TransitionProperty), durs = Decl(P::TransitionDuration),
                         eases = Decl(P::TransitionTimingFunction), delays = Decl(P::TransitionDelay);
        for (auto& item : SplitTopLevel(v, ',')) {
            std::string property = "all";
            float duration = 0.f, delay = 0.f;
            int times = 0;
            Ease ease = Ease::OutQuad;
            for (auto& part : SplitTopLevel(item, ' ')) {
                float t;
                Ease e;
                // The first time is the duration and a later one the delay, wherever they stand.
                // "opacity 0.3s ease-in 100ms" gives 0.3, InQuad and 0.1. The name comes last
                // because any word would pass as one; it is not checked against the known
                // properties.
                if (ParseTime(part, t)) {
                    (times++ == 0 ? duration : delay) = t;
                } else if (ParseEase(part, e)) {
                    ease = e;
                } else {
                    property = Lower(part);
                    if (property == "tint") property = "background-tint";
                }
            }
            props.value.names.push_back(property);
            durs.value.numbers.push_back(duration);
            eases.value.eases.push_back(ease);
            delays.value.numbers.push_back(delay);
        }
        out.push_back(std::move(props));
        out.push_back(std::move(durs));
        out.push_back(std::move(eases));
        out.push_back(std::move(delays));
        return true;
    }
    if (name == "text-align") {
        // The nine anchors ("middle-center") set both axes; left/center/right only the horizontal one.
        std::string lv = Lower(v);
        size_t dash = lv.find('-');
        if (dash != std::string::npos) {
            std::string vert = lv.substr(0, dash), horiz = lv.substr(dash + 1);
            // The vertical property knows "top" and "bottom", so "upper-left" is stored as top and
            // left.
            if (vert == "upper") vert = "top";
            if (vert == "lower") vert = "bottom";
            StyleDeclaration h, vd;
            // Both halves are parsed before either is appended, and the error is replaced so that
            // it quotes the whole value.
            if (!ParseLonghand(P::TextAlign, horiz, h, error) || !ParseLonghand(P::VerticalAlign, vert, vd, error)) {
                error = "invalid value '" + v + "' for text-align";
                return fail();
            }
            out.push_back(h);
            out.push_back(vd);
            return true;
        }
    }
    PropertyId id;
    if (!FindProperty(name, id)) {
        unknown = true;
        error = "unknown property '" + name + "'";
        return false;
    }
    StyleDeclaration d;
    if (!ParseLonghand(id, v, d, error)) return fail();
    out.push_back(std::move(d));
    return true;
}

// Replaces each var() in value and writes the result to out, which must be a different string
// because it is cleared first. After a failure out may hold part of the text.
bool SubstituteVars(const std::string& value, const CustomProperties* custom, std::string& out, std::string& error) {
    out.clear();
    size_t pos = 0;
    while (true) {
        size_t at = value.find("var(", pos);
        if (at == std::string::npos) {
            out.append(value, pos, std::string::npos);
            return true;
        }
        out.append(value, pos, at - pos);
        int depth = 0;
        // Starts on the opening bracket, so depth is 1 after the first step and returns to 0 at
        // the matching bracket. In "var(--c, rgb(0, 0, 0))" the inner bracket only brings it from
        // 2 to 1.
        size_t end = at + 3;
        for (; end < value.size(); ++end) {
            if (value[end] == '(') ++depth;
            if (value[end] == ')' && --depth == 0) break;
        }
        if (end >= value.size()) {
            error = "unclosed var() in '" + value + "'";
            return false;
        }
        std::string inner = value.substr(at + 4, end - at - 4);
        std::string name = inner, fallback;
        bool hasFallback = false;
        // Only the first comma separates, so a fallback may contain commas itself. An empty
        // fallback is still a fallback and inserts nothing.
        size_t comma = inner.find(',');
        if (comma != std::string::npos) {
            name = inner.substr(0, comma);
            fallback = std::string(TrimView(std::string_view(inner).substr(comma + 1)));
            hasFallback = true;
        }
        name = std::string(TrimView(name));
        const std::string* found = nullptr;
        // The loop does not stop at a match, so the last entry with the name wins.
        if (custom)
            for (auto& [k, v] : *custom)
                if (k == name) found = &v;
        if (found) {
            // The stored text goes in as it stands and is not searched for var() again, whereas a
            // fallback is resolved by the recursion below.
            out += *found;
        } else if (hasFallback) {
            std::string sub;
            if (!SubstituteVars(fallback, custom, sub, error)) return false;
            out += sub;
        } else {
            error = "undefined custom property " + name;
            return false;
        }
        pos = end + 1;
    }
}

// Sorts the items of a style text into three lists and carries on after a bad one, so one mistake
// does not lose the rest. error keeps the first message, including one the caller passed in.
void ParseInlineStyle(const std::string& text, std::vector<StyleDeclaration>& out,
                      std::vector<std::pair<std::string, std::string>>& customOut,
                      std::vector<std::pair<std::string, std::string>>& varDeclarations, std::string& error) {
    for (auto& item : SplitTopLevel(text, ';')) {
        std::string_view s = TrimView(item);
        if (s.empty()) continue;
        // Only the first colon divides name from value, so the value may hold more of them.
        size_t colon = s.find(':');
        if (colon == std::string_view::npos) {
            if (error.empty()) error = "expected 'name: value' in '" + std::string(s) + "'";
            continue;
        }
        std::string name(TrimView(s.substr(0, colon)));
        std::string value(TrimView(s.substr(colon + 1)));
        // Tested before the search for var(), so "--a: var(--b)" goes to customOut unresolved. The
        // name keeps its case, as SubstituteVars compares names exactly.
        if (name.rfind("--", 0) == 0) {
            customOut.emplace_back(name, value);
            continue;
        }
        // These cannot be parsed yet because their text depends on the custom properties, so the
        // raw name and value are handed back.
        if (value.find("var(") != std::string::npos) {
            varDeclarations.emplace_back(name, value);
            continue;
        }
        std::string err;
        bool unknown = false;
        if (!ParseDeclaration(name, value, out, err, unknown) && error.empty()) error = err;
    }
}

}  // namespace Engine::UI
