/*
 * Turns style-sheet text into rules that can be looked up quickly. StyleSheet::Parse blanks out
 * comments, cuts the text into selector lists and blocks, hands selectors to ParseSelector and
 * plain declarations to ParseDeclaration, and sets custom properties and var() values aside as raw
 * text for the cascade. Index then files each selector under one key of its rightmost compound.
 * Syntax errors throw StyleSheetError with the source and line, so a caller gets a whole sheet or
 * none; unknown properties and at-rules are logged and skipped.
 */
#include "ui/StyleSheet.h"

#include <algorithm>
#include <cctype>

#include "core/Log.h"
#include "ui/StyleParser.h"

namespace Engine::UI {

namespace {

// The cast matters: isalnum is undefined for negative char values. Bytes from 0x80 up are accepted
// so that UTF-8 names stay in one piece.
bool IsIdentChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '_' || u >= 0x80;
}

// `root` comes back separately because it is a position in the tree, not a state bit.
uint8_t PseudoFromName(const std::string& name, bool& root) {
    root = false;
    if (name == "hover") return PseudoHover;
    if (name == "active") return PseudoActive;
    if (name == "disabled") return PseudoDisabled;
    if (name == "checked") return PseudoChecked;
    if (name == "focus") return PseudoFocus;
    if (name == "root") {
        root = true;
        return PseudoNone;
    }
    throw std::invalid_argument("unknown pseudo-class ':" + name + "'");
}

}  // namespace

// Reads compounds left to right, with one combinator between neighbouring parts. `Button.primary >
// Label:hover` gives two parts joined by Child; with two types, one class and one pseudo-class,
// its specificity is 0 * 10000 + 2 * 100 + 2 = 202.
Selector ParseSelector(const std::string& text) {
    Selector sel;
    sel.text = std::string(TrimView(text));
    const std::string& s = sel.text;
    if (s.empty()) throw std::invalid_argument("empty selector");
    size_t i = 0;
    bool pendingChild = false;
    auto readIdent = [&]() {
        size_t start = i;
        while (i < s.size() && IsIdentChar(s[i])) ++i;
        if (i == start) throw std::invalid_argument("expected a name in selector '" + s + "'");
        return s.substr(start, i - start);
    };
    int names = 0, classes = 0, types = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        if (s[i] == '>') {
            if (sel.parts.empty() || pendingChild) throw std::invalid_argument("misplaced '>' in selector '" + s + "'");
            pendingChild = true;
            ++i;
            continue;
        }
        // The link is recorded when the next compound starts, so spaces around '>' make no
        // difference.
        if (!sel.parts.empty()) sel.combinators.push_back(pendingChild ? Combinator::Child : Combinator::Descendant);
        pendingChild = false;
        CompoundSelector c;
        bool any = false;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '>') {
            char ch = s[i];
            // By itself this leaves the compound empty, which matches any element and adds no
            // specificity.
            if (ch == '*') {
                ++i;
            } else if (ch == '#') {
                ++i;
                c.name = readIdent();
                ++names;
            } else if (ch == '.') {
                ++i;
                c.classes.push_back(readIdent());
                ++classes;
            } else if (ch == ':') {
                ++i;
                bool root;
                uint8_t p = PseudoFromName(readIdent(), root);
                c.pseudo |= p;
                c.root = c.root || root;
                ++classes;
            } else if (IsIdentChar(ch) && !any) {
                c.type = readIdent();
                ++types;
            } else {
                throw std::invalid_argument(std::string("unexpected '") + ch + "' in selector '" + s + "'");
            }
            any = true;
        }
        sel.parts.push_back(std::move(c));
    }
    if (pendingChild) throw std::invalid_argument("selector '" + s + "' ends with '>'");
    sel.specificity = names * 10000 + classes * 100 + types;
    return sel;
}

std::shared_ptr<StyleSheet> StyleSheet::Parse(const std::string& input, const std::string& sourceName) {
    auto sheet = std::make_shared<StyleSheet>();
    sheet->_source = sourceName;
    // Comments become spaces (newlines kept) so line numbers stay right.
    std::string text = input;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos)
                throw StyleSheetError(sourceName, 1 + static_cast<int>(std::count(text.begin(), text.begin() + i, '\n')),
                                      "unclosed comment");
            for (size_t j = i; j < end + 2; ++j)
                if (text[j] != '\n') text[j] = ' ';
            i = end + 1;
        }
    }
    auto lineAt = [&](size_t pos) { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n')); };
    auto fail = [&](size_t pos, const std::string& message) -> StyleSheetError {
        return StyleSheetError(sourceName, lineAt(pos), message);
    };
    size_t i = 0;
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) break;
        if (text[i] == '}') throw fail(i, "unexpected '}'");
        if (text[i] == '@') {
            size_t semi = text.find_first_of(";{", i);
            Log::Warning(sourceName + ":" + std::to_string(lineAt(i)) + ": at-rules are not supported; skipped");
            // With neither ';' nor '{' left, the rest of the text belongs to the at-rule and
            // parsing ends normally.
            if (semi == std::string::npos) break;
            if (text[semi] == '{') {
                size_t close = text.find('}', semi);
                if (close == std::string::npos) throw fail(i, "unclosed block");
                i = close + 1;
            } else {
                i = semi + 1;
            }
            continue;
        }
        size_t open = text.find('{', i);
        if (open == std::string::npos) throw fail(i, "expected '{' after selector");
        size_t close = text.find('}', open);
        if (close == std::string::npos) throw fail(open, "unclosed block (missing '}')");
        // Blocks do not nest. A rule missing its '}' is thus caught at the '{' of the next rule,
        // before that rule's selector is read as a declaration.
        size_t nested = text.find('{', open + 1);
        if (nested != std::string::npos && nested < close) throw fail(nested, "unexpected '{' inside a block");
        StyleRule rule;
        rule.line = lineAt(i);
        std::string selectorText = text.substr(i, open - i);
        // One bad selector rejects the sheet, reported at the line where the list starts.
        for (auto& part : SplitTopLevel(selectorText, ',')) {
            try {
                rule.selectors.push_back(ParseSelector(part));
            } catch (const std::invalid_argument& e) {
                throw fail(i, e.what());
            }
        }
        // Declarations, each with its own line for messages.
        size_t p = open + 1;
        while (p < close) {
            size_t end = p;
            int depth = 0;
            char quote = 0;
            // Finds the ';' that ends the declaration, passing over those in quotes or
            // parentheses: `url(a;b)` stays in one piece.
            for (; end < close; ++end) {
                char c = text[end];
                if (quote) {
                    if (c == quote) quote = 0;
                    continue;
                }
                if (c == '"' || c == '\'') quote = c;
                else if (c == '(') ++depth;
                else if (c == ')') --depth;
                else if (c == ';' && depth == 0) break;
            }
            std::string_view decl = TrimView(std::string_view(text).substr(p, end - p));
            // Skips leading space and newlines so that a message gives the line of the property
            // name, not that of the previous ';'.
            size_t declPos = p;
            while (declPos < end && std::isspace(static_cast<unsigned char>(text[declPos]))) ++declPos;
            p = end + 1;
            if (decl.empty()) continue;
            size_t colon = decl.find(':');
            if (colon == std::string_view::npos) throw fail(declPos, "expected 'property: value'");
            std::string name(TrimView(decl.substr(0, colon)));
            std::string value(TrimView(decl.substr(colon + 1)));
            // The 10 characters of `!important` are cut off and not recorded, so they give the
            // value no extra rank: `red !important` becomes `red`.
            if (value.size() >= 10 && value.compare(value.size() - 10, 10, "!important") == 0)
                value = std::string(TrimView(std::string_view(value).substr(0, value.size() - 10)));
            // Tested before var(), so a custom property keeps its text as written, references
            // included.
            if (name.rfind("--", 0) == 0) {
                rule.custom.emplace_back(name, value);
                continue;
            }
            // The value depends on the element's custom properties, so it is parsed only when
            // applied. A bad one then logs a warning instead of rejecting the sheet.
            if (value.find("var(") != std::string::npos) {
                rule.varDeclarations.emplace_back(name, value);
                continue;
            }
            std::string error;
            bool unknown = false;
            if (!ParseDeclaration(name, value, rule.declarations, error, unknown)) {
                // An unknown property costs just that declaration, while a known one with a bad
                // value rejects the sheet.
                if (unknown) {
                    Log::Warning(sourceName + ":" + std::to_string(lineAt(declPos)) + ": " + error + " ignored");
                    continue;
                }
                throw fail(declPos, error);
            }
        }
        // The position in _rules is the order in the text, which the cascade uses to break ties.
        sheet->_rules.push_back(std::move(rule));
        i = close + 1;
    }
    sheet->Index();
    return sheet;
}

// Entries store indexes into _rules, so this runs after the last rule is added. It relies on every
// selector having at least one part.
void StyleSheet::Index() {
    for (uint32_t r = 0; r < _rules.size(); ++r) {
        const auto& sels = _rules[r].selectors;
        for (uint32_t s = 0; s < sels.size(); ++s) {
            // Stops before the last compound, whose states concern the matched element itself.
            for (size_t p = 0; p + 1 < sels[s].parts.size(); ++p)
                if (sels[s].parts[p].pseudo != PseudoNone) _pseudoInAncestors = true;
            const CompoundSelector& last = sels[s].parts.back();
            Entry e{r, s};
            // Each selector goes into one bucket, by name, else first class, else type:
            // `Button.primary` is filed under `primary`. For `.a.b` the key `a` alone is enough,
            // since a matching element must have that class as well, and a second entry would only
            // get it tried twice.
            if (!last.name.empty()) _byName[last.name].push_back(e);
            else if (!last.classes.empty()) _byClass[last.classes.front()].push_back(e);
            else if (!last.type.empty()) _byType[last.type].push_back(e);
            else _universal.push_back(e);
        }
    }
}

}  // namespace Engine::UI
