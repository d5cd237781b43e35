#pragma once
#include "Scripts/GamePlay/Character/CharacterType.h"
#include "core/Math.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::Character {

// Anything a weapon, a bullet or a skill can hit. Hit sources hurt only the side they were given,
// so they ask CharacterType before calling GetDamage.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    // An empty template means the character's default damage text.
    virtual void GetDamage(float damage, const Engine::TemplateRef& floatingText) = 0;
    // The point aimed shots fly to.
    virtual Engine::Vector3 Position() const = 0;
    virtual ::Gameplay::Character::CharacterType CharacterType() const = 0;
};

}  // namespace Gameplay::Character
