#pragma once
#include <cstdint>

#include "Scripts/GamePlay/Character/CharacterType.h"
#include "Scripts/GamePlay/Character/IDamageable.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "physics/Collider2D.h"
#include "physics/Collision2D.h"
#include "render/ParticleSystem.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// An object a skill throws or launches: it spins while it flies and hurts the first target of
// its side it touches, then hides its model. It goes back to the pool when its flight ends, or
// a moment after its hit so the hit effect can show.
class ProjectTileIBase : public Engine::Component, public Engine::ITriggerHandler2D {
public:
    Engine::Vector3 rotateAnimAxis;  // zero: no spin
    float damage = 0.f;
    Character::CharacterType targetCharacter = Character::CharacterType::Enemy;
    Engine::Handle<Engine::ParticleSystem> hitParticle;
    Engine::Handle<Engine::GameObject> model;
    Engine::Handle<Engine::GameObject> windParticle;
    Engine::TemplateRef floatingTxt;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(Engine::Collider2D& other) override;

    // Resets the pose, starts the spin, then OnLaunched.
    void Launched();
    virtual void OnLaunched() {}
    virtual void OnHitDamageable(Character::IDamageable* damageable);
    // Straight on through the target point: 10 units at `speed` units per second.
    virtual void SelfLaunch(Engine::Vector3 targetPosition, float speed);

    Engine::Collider2D* GetCollider() const { return _collider.Get(); }
    // Whoever moves the object calls it when the flight is over: unless a hit already ended this
    // use, the object goes back to the pool now.
    void FlightEnded();
    bool HasHit() const { return _hit; }

    template <class V>
    void VisitFields(V& v) {
        v("rotateAnimAxis", rotateAnimAxis);
        v("damage", damage);
        v("targetCharacter", targetCharacter);
        v("hitParticle", hitParticle);
        v("model", model);
        v("windParticle", windParticle);
        v("floatingTxt", floatingTxt);
    }

protected:
    void LaunchAlong(Engine::Vector3 direction, float speed);
    void SetColliderEnabled(bool enabled);
    void SetModelVisible(bool visible);
    // Deactivates the object `seconds` of scaled game time later, unless it has been taken again
    // for a new use meanwhile.
    void ReturnToPoolAfter(float seconds);
    uint32_t Use() const { return _use; }

    Engine::Handle<Engine::Collider2D> _collider;
    Engine::Vector3 _initialScale{1.f, 1.f, 1.f};
    uint32_t _use = 0;
    bool _hit = false;

private:
    Engine::Task<> DeactivateLater(float seconds, uint32_t use);
};

}  // namespace Gameplay::Behaviours
