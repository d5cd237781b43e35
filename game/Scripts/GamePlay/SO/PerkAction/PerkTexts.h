#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Gameplay::SO {

// The card texts' pieces: the value a perk changes from in red, the value it gives in green.
struct PerkTexts {
    static std::string Red(const std::string& text);
    static std::string Green(const std::string& text);
    // The authored card text with its {0}, {1} filled (tolerant of authoring mistakes).
    static std::string Format(std::string_view infoText, const std::vector<std::string>& args);
    // A stat in the cards' one decimal ("F1") or none ("F0"), in the current culture.
    static std::string F1(float value);
    static std::string F0(float value);
};

}  // namespace Gameplay::SO
