#pragma once
#include "Scripts/GamePlay/Character/IDamageable.h"

namespace Engine {
class Collider2D;
}

namespace Gameplay::Behaviours {

// The damageable a collider belongs to: on the collider's own object, else on its body's object.
Character::IDamageable* FindDamageable(Engine::Collider2D& collider);
// The same, only when it is of the given side.
Character::IDamageable* FindDamageable(Engine::Collider2D& collider, Character::CharacterType side);

}  // namespace Gameplay::Behaviours
