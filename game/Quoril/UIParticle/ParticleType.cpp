/*
 * Converts effect types to and from text through one table of names, where a name's position is
 * its enum value. Parsing trims spaces and tabs, tries the names with exact case, and then a plain
 * decimal number.
 */
#include "Quoril/UIParticle/ParticleType.h"

#include <array>
#include <charconv>

namespace Quoril::UIParticle {

namespace {
// The order must match the enumerators, since both functions use the index as the value.
constexpr std::array<std::string_view, 10> kNames = {
    "PerkSelectionParticle", "PlayerUpgradeParticle", "Smoke",         "Sparks",           "Bonfire",
    "Flames",                "Capacity",              "RoatationAngle", "FlipbookBlending", "TexIndexAdvanced"};
}  // namespace

std::string ParticleTypeName(ParticleType type) {
    const auto index = static_cast<int32_t>(type);
    if (index >= 0 && index < static_cast<int32_t>(kNames.size())) return std::string(kNames[static_cast<size_t>(index)]);
    return std::to_string(index);
}

std::optional<ParticleType> ParseParticleType(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == text) return static_cast<ParticleType>(i);
    int32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text and lie in the table: "3" gives Sparks, while "3x", "10"
    // and "-1" give nothing.
    if (error == std::errc() && end == text.data() + text.size() && number >= 0 &&
        number < static_cast<int32_t>(kNames.size()))
        return static_cast<ParticleType>(number);
    return std::nullopt;
}

}  // namespace Quoril::UIParticle
