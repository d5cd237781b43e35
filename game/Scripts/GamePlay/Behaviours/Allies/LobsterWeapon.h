#pragma once
#include <cstdint>
#include <vector>

#include "Scripts/GamePlay/Character/IDamageable.h"
#include "core/Component.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "physics/Collider2D.h"
#include "physics/PhysicsTypes.h"
#include "serialization/TemplateRef.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Gameplay::Controllers {
class WaveController;
}

namespace Gameplay::Behaviours {

// The lobster the hero holds: it turns toward the closest enemy and, every tick of its life,
// hits every enemy whose collider overlaps its own box, whether or not it faces one.
class LobsterWeapon : public Engine::Component, public Engine::IInjectable {
public:
    Engine::TemplateRef damageFloatingText;
    uint32_t targetLayer = 0;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Controllers::WaveController* waveController);
    void Awake() override;
    void OnDisable() override;

    void Initialize(float lifetime, float damage, float timeRate);
    // Ticks until the lifetime is over; a cancelled token ends it at its current wait.
    Engine::Task<> Execute(Engine::CancellationToken token);
    // One entry per overlapping collider, so an enemy with two colliders in the box is hit twice.
    std::vector<Character::IDamageable*> GetDamageables();

    float Lifetime() const { return _lifetime; }
    float Damage() const { return _damage; }
    float TimeRate() const { return _timeRate; }

    template <class V>
    void VisitFields(V& v) {
        v("damageFloatingText", damageFloatingText);
        v("targetLayer", targetLayer);
    }

private:
    Engine::Handle<Controllers::WaveController> _waveController;
    Engine::Handle<Engine::Collider2D> _collider;
    float _lifetime = 0.f;
    float _damage = 0.f;
    float _timeRate = 0.f;
};

}  // namespace Gameplay::Behaviours
