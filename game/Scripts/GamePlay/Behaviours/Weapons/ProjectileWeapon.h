#pragma once
#include "Scripts/GamePlay/Behaviours/Weapons/Weapon.h"
#include "render/ParticleSystem.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// Fires a pooled bullet at its target when the clip strikes.
class ProjectileWeapon : public Weapon {
public:
    Engine::TemplateRef bulletPrefab;
    Engine::Handle<Engine::GameObject> bulletSpawnPoint;
    Engine::Handle<Engine::ParticleSystem> explosionEffect;
    // The model shows only around a shot.
    bool isHideable = false;

    void OnAttackStart() override;
    void OnAttack(Character::IDamageable* target, float damage) override;

    template <class V>
    void VisitFields(V& v) {
        Weapon::VisitFields(v);
        v("bulletPrefab", bulletPrefab);
        v("bulletSpawnPoint", bulletSpawnPoint);
        v("explosionEffect", explosionEffect);
        v("isHideable", isHideable);
    }

private:
    Engine::Task<> Shot(Character::IDamageable* target, float damage);
};

}  // namespace Gameplay::Behaviours
