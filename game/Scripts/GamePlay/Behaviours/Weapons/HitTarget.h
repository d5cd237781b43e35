#pragma once
#include "Scripts/GamePlay/Character/IDamageable.h"

namespace Engine {
class Collider2D;
class GameObject;
}  // namespace Engine

namespace Gameplay::Behaviours {

// The damageable a collider belongs to: on the collider's own object, else on its body's object.
Character::IDamageable* FindDamageable(Engine::Collider2D& collider);
// The same, only when it is of the given side.
Character::IDamageable* FindDamageable(Engine::Collider2D& collider, Character::CharacterType side);

// A skill object or an ally hits: hurts the target with the source's own damage and writes one
// trace line naming both.
void SkillHit(const Engine::GameObject& source, Character::IDamageable& target, float damage,
              const Engine::TemplateRef& floatingText);

}  // namespace Gameplay::Behaviours
