#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/StyleTypes.h"

namespace Engine::UI {

// Value parsers of the style-sheet language; each returns false on text it does not accept.
bool ParseColor(std::string_view text, Engine::Color& out);  // #rgb[a], #rrggbb[aa], rgb(), rgba(), names
bool ParseNumber(std::string_view text, float& out);
bool ParseLength(std::string_view text, Length& out);        // 12, 12px, 50%, auto, none
bool ParseTime(std::string_view text, float& seconds);       // 0.3s, 300ms
bool ParseAngle(std::string_view text, float& degrees);      // 45deg, 0.5turn, 1rad, 45
// CSS timing names (linear, ease, ease-in, ease-out-bounce, ...) and the tween names (OutBounce).
bool ParseEase(std::string_view text, Ease& out);

// Expands one declaration, longhand or shorthand, into longhands. On failure sets unknown (no such
// property) or error (a bad value) and returns false.
bool ParseDeclaration(const std::string& name, const std::string& value, std::vector<StyleDeclaration>& out,
                      std::string& error, bool& unknown);

// Replaces every var(--name[, fallback]) with the custom property's text; false (with error) when
// a name is missing and there is no fallback.
bool SubstituteVars(const std::string& value, const CustomProperties* custom, std::string& out, std::string& error);

// Parses "a: b; c: d" into declarations; custom properties go to customOut. Problems are reported
// through error (first one) and the bad declaration is skipped.
void ParseInlineStyle(const std::string& text, std::vector<StyleDeclaration>& out,
                      std::vector<std::pair<std::string, std::string>>& customOut,
                      std::vector<std::pair<std::string, std::string>>& varDeclarations, std::string& error);

std::string_view TrimView(std::string_view s);
// Splits at top-level separators (whitespace or commas), keeping parentheses and quotes together.
std::vector<std::string> SplitTopLevel(std::string_view s, char separator);

}  // namespace Engine::UI
