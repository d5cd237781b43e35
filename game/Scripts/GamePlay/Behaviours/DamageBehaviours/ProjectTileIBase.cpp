/*
 * Carries one pooled flight from launch to deactivation. SelfLaunch turns a target into a
 * direction, LaunchAlong starts spin and movement, and either the end of the movement or a hit
 * retires the object. The hit flag decides which of the two does it, and the use counter, raised
 * at each enable, keeps a delayed deactivation from an earlier use away from a later one.
 */
#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"

#include <stdexcept>

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "content/ComponentRegistry.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(ProjectTileIBase, "ProjectTileIBase");

void ProjectTileIBase::Awake() {
    _collider = gameObject().GetComponent<Engine::Collider2D>();
    _initialScale = transform().LocalScale();
}

namespace {
// Long enough for a hit spark to show before the object goes.
constexpr float kHitLinger = 0.5f;
}  // namespace

void ProjectTileIBase::OnEnable() {
    ++_use;
    _hit = false;
    transform().SetLocalScale(_initialScale);
    SetModelVisible(true);
    SetColliderEnabled(true);
}

void ProjectTileIBase::OnDisable() { Engine::Tween::KillAll(transform()); }

void ProjectTileIBase::SetColliderEnabled(bool enabled) {
    if (Engine::Collider2D* c = _collider.Get()) c->SetEnabled(enabled);
}

void ProjectTileIBase::SetModelVisible(bool visible) {
    if (Engine::GameObject* m = model.Get()) m->SetActive(visible);
}

void ProjectTileIBase::Launched() {
    transform().SetLocalRotation(0.f);
    // Only the z part turns anything in the plane.
    if (rotateAnimAxis.x != 0.f || rotateAnimAxis.y != 0.f || rotateAnimAxis.z != 0.f) {
        // At an axis z of 1 this gives 72 to 288 degrees per second over the 5 seconds.
        const float turns = Engine::Random::Range(360.f, 1440.f);
        Engine::Tween::LocalRotate(transform(), rotateAnimAxis.z * turns, 5.f, Engine::RotateMode::Full)
            .SetEase(Engine::Ease::Linear);
    }
    OnLaunched();
}

void ProjectTileIBase::LaunchAlong(Engine::Vector3 direction, float speed) {
    // Checked before Launched, so a refused speed starts no spin. At speed 5 the 10 units take 2
    // seconds.
    if (!(speed > 0.f)) throw std::invalid_argument("a launch needs a speed above 0");
    Launched();
    Engine::Tween::Move(transform(), transform().Position() + direction * 10.f, 10.f / speed)
        .SetEase(Engine::Ease::Linear)
        .OnComplete([this] { FlightEnded(); });
}

void ProjectTileIBase::FlightEnded() {
    if (!_hit && gameObject().ActiveSelf()) gameObject().SetActive(false);
}

void ProjectTileIBase::ReturnToPoolAfter(float seconds) { DeactivateLater(seconds, _use).Forget(); }

Engine::Task<> ProjectTileIBase::DeactivateLater(float seconds, uint32_t use) {
    co_await Engine::Delay(seconds);
    // If the wait began in use 3 and the object was enabled again since, _use is 4 and the new
    // flight is left alone.
    if (use == _use && gameObject().ActiveSelf()) gameObject().SetActive(false);
}

void ProjectTileIBase::SelfLaunch(Engine::Vector3 targetPosition, float speed) {
    Engine::Vector3 d = targetPosition - transform().Position();
    d.z = 0.f;
    // A target on top of the object yields a zero direction: it stays in place for 10 / speed
    // seconds and then goes through FlightEnded as usual.
    LaunchAlong(d.Magnitude() > 0.00001f ? d.Normalized() : Engine::Vector3{}, speed);
}

void ProjectTileIBase::OnTriggerEnter2D(Engine::Collider2D& other) {
    if (!gameObject().ActiveInHierarchy()) return;
    Engine::Collider2D* own = _collider.Get();
    if (own && !own->Enabled()) return;
    if (Character::IDamageable* target = FindDamageable(other, targetCharacter)) OnHitDamageable(target);
}

void ProjectTileIBase::OnHitDamageable(Character::IDamageable* damageable) {
    if (Engine::ParticleSystem* p = hitParticle.Get()) p->Play();
    if (Engine::GameObject* wind = windParticle.Get()) wind->SetActive(false);
    // From here on the enabled check in OnTriggerEnter2D turns further contacts away, so one
    // flight hurts one target.
    SetColliderEnabled(false);
    SkillHit(gameObject(), *damageable, damage, floatingTxt);
    SetModelVisible(false);
    // The movement tween may still be running; the flag stops FlightEnded from cutting the linger
    // short.
    _hit = true;
    ReturnToPoolAfter(kHitLinger);
}

}  // namespace Gameplay::Behaviours
