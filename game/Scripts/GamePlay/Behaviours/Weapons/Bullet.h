#pragma once
#include <optional>

#include "Scripts/GamePlay/Character/CharacterType.h"
#include "Scripts/GamePlay/Character/ContentChecks.h"
#include "Scripts/GamePlay/Character/IDamageable.h"
#include "core/Component.h"
#include "physics/Collision2D.h"
#include "serialization/TemplateRef.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// A pooled shot: flies along its right axis each physics step, hurts the first target of its side
// it touches and goes back to the pool then, or when its lifetime ends.
class Bullet : public Engine::Component, public Engine::ITriggerHandler2D {
public:
    float speed = 10.f;  // units per second
    Engine::TemplateRef damageFloating;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Aims once at the target's Position (it does not follow), then flies.
    void Initialize(Character::IDamageable* target, float damage, Character::CharacterType targetType);
    virtual void GiveDamage(Character::IDamageable* target);
    void OnTriggerEnter2D(Engine::Collider2D& other) override;

    float Damage() const { return _damage; }
    float MaxLifetime() const { return _maxLifetime; }
    Character::CharacterType TargetType() const { return _targetType; }

    template <class V>
    void VisitFields(V& v) {
        v("speed", speed);
        Character::RequireAboveZero(v, "speed");
        v("damageFloating", damageFloating);
    }

protected:
    // Stores damage and side, then starts the flight and the lifetime wait.
    void Launch(float damage, Character::CharacterType targetType);
    Engine::Task<> Flight(Engine::CancellationToken token);
    Engine::Task<> Lifetime(Engine::CancellationToken token);
    Engine::CancellationToken LifeToken();

    float _damage = 0.f;
    std::optional<Engine::CancellationTokenSource> _cancellationTokenSource;
    Character::CharacterType _targetType = Character::CharacterType::Enemy;
    float _maxLifetime = 3.f;
    Engine::Vector3 _initialScale{1.f, 1.f, 1.f};
};

}  // namespace Gameplay::Behaviours
