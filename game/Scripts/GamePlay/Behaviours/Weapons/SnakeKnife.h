#pragma once
#include "Scripts/GamePlay/Behaviours/Weapons/Bullet.h"

namespace Gameplay::Behaviours {

// The snake's thrown knife: flies the way the snake turned it, for one second at most.
class SnakeKnife : public Bullet {
public:
    void Initialize(float damage, Character::CharacterType targetType) {
        _maxLifetime = 1.f;
        Launch(damage, targetType);
    }
    void GiveDamage(Character::IDamageable* target) override;
};

}  // namespace Gameplay::Behaviours
