#pragma once
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine::UI {

// A stretch of text in one style.
struct TextRun {
    std::string text;
    bool hasColor = false;  // false: the element's colour
    Engine::Color color{};
    bool bold = false;
    bool operator==(const TextRun&) const = default;
};

// Splits text with <color=#RRGGBB>…</color> (also #RRGGBBAA, #RGB and colour names) and <b>…</b>
// tags into runs. Tags nest; anything that is not a known, well-formed tag stays as literal text.
std::vector<TextRun> ParseRichText(const std::string& text);
// The text without its tags.
std::string StripRichText(const std::string& text);

}  // namespace Engine::UI
