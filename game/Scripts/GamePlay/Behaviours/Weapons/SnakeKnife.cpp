#include "Scripts/GamePlay/Behaviours/Weapons/SnakeKnife.h"

#include "Scripts/GamePlay/Behaviours/Allies/AllyHit.h"
#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SnakeKnife, "SnakeKnife");

void SnakeKnife::GiveDamage(Character::IDamageable* target) {
    TraceAllyHit(gameObject(), *target, _damage);
    Bullet::GiveDamage(target);
}

}  // namespace Gameplay::Behaviours
