/*
 * Plays the sword's particles as the swing starts and applies the damage directly at the strike,
 * skipping a null target or one of another side.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/SwordWeapon.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SwordWeapon, "SwordWeapon");

void SwordWeapon::OnAttackStart() {
    if (Engine::ParticleSystem* p = swordParticle.Get()) p->Play();
}

void SwordWeapon::OnAttack(Character::IDamageable* target, float damage) {
    if (target && target->CharacterType() == targetType) target->GetDamage(damage, Engine::TemplateRef());
}

}  // namespace Gameplay::Behaviours
