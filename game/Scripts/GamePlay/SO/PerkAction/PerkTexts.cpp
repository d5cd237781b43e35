/*
 * Gives the perk cards one shared way to colour, fill and round their texts by forwarding to the
 * general text utilities. It keeps no state; callers format a number first, colour it next and
 * pass it to Format last.
 */
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"

#include "Scripts/Utils/Extensions.h"
#include "Scripts/Utils/NumberFormat.h"
#include "Scripts/Utils/TextFormat.h"

namespace Gameplay::SO {

std::string PerkTexts::Red(const std::string& text) { return Utils::Extensions::ColorText(text, {1.f, 0.f, 0.f, 1.f}); }
std::string PerkTexts::Green(const std::string& text) {
    return Utils::Extensions::ColorText(text, {0.f, 1.f, 0.f, 1.f});
}
std::string PerkTexts::Format(std::string_view infoText, const std::vector<std::string>& args) {
    return Utils::TextFormat::Format(infoText, args);
}
// 30 reads as "30.0" here and as "30" through F0.
std::string PerkTexts::F1(float value) { return Utils::NumberFormat::ToString(value, "F1"); }
std::string PerkTexts::F0(float value) { return Utils::NumberFormat::ToString(value, "F0"); }

}  // namespace Gameplay::SO
