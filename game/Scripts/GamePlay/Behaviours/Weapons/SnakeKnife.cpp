/*
 * Spends the knife on a hit: the target is hurt through SkillHit, then the knife's object is
 * switched off in the same call.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/SnakeKnife.h"

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "core/GameObject.h"
#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SnakeKnife, "SnakeKnife");

void SnakeKnife::GiveDamage(Character::IDamageable* target) {
    SkillHit(gameObject(), *target, _damage, damageFloating);
    gameObject().SetActive(false);
}

}  // namespace Gameplay::Behaviours
