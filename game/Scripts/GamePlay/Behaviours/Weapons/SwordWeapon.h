/*
 * A melee weapon that needs no projectile or pool: it keeps a particle effect for the swing and
 * overrides the start and strike steps of the base weapon's attack.
 */
#pragma once
#include "Scripts/GamePlay/Behaviours/Weapons/Weapon.h"
#include "render/ParticleSystem.h"

namespace Gameplay::Behaviours {

// Hurts its target the moment the clip strikes.
class SwordWeapon : public Weapon {
public:
    Engine::Handle<Engine::ParticleSystem> swordParticle;

    void OnAttackStart() override;
    void OnAttack(Character::IDamageable* target, float damage) override;

    template <class V>
    void VisitFields(V& v) {
        Weapon::VisitFields(v);
        v("swordParticle", swordParticle);
    }
};

}  // namespace Gameplay::Behaviours
