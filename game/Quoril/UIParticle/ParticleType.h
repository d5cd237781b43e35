#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quoril::UIParticle {

enum class ParticleType : int32_t {
    PerkSelectionParticle = 0,
    PlayerUpgradeParticle = 1,
    Smoke = 2,
    Sparks = 3,
    Bonfire = 4,
    Flames = 5,
    Capacity = 6,
    RoatationAngle = 7,
    FlipbookBlending = 8,
    TexIndexAdvanced = 9,
};

// The enumerator's name ("Sparks"); the number for a value outside the list.
std::string ParticleTypeName(ParticleType type);
// A name as documents write it, or the number; nothing for anything else.
std::optional<ParticleType> ParseParticleType(std::string_view text);

}  // namespace Quoril::UIParticle
