#pragma once
#include "Scripts/GamePlay/Behaviours/Weapons/Bullet.h"
#include "core/GameObject.h"
#include "render/ParticleSystem.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

// A summoned pig that runs along its right axis and bursts on the enemies it touches.
class PigMinion : public Bullet {
public:
    Engine::Handle<Engine::GameObject> model;
    Engine::Handle<Engine::ParticleSystem> explosionParticle;
    Engine::Tween bounceTween;

    void OnEnable() override;
    void OnDisable() override;
    // Flies the way it was placed, for four seconds at most.
    void Initialize(float damage, Character::CharacterType targetType);
    void GiveDamage(Character::IDamageable* target) override;

    template <class V>
    void VisitFields(V& v) {
        Bullet::VisitFields(v);
        v("model", model);
        v("explosionParticle", explosionParticle);
    }
};

}  // namespace Gameplay::Behaviours
