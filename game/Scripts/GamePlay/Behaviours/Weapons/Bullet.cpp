/*
 * Moves a pooled bullet and ends its use on a hit or a timeout. Launch starts two independent
 * tasks, flight and lifetime, that share one cancellation token. Every ending goes through
 * deactivation, where OnDisable cancels that token and so stops both tasks.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/Bullet.h"

#include <cmath>
#include <utility>

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Bullet, "Bullet");

void Bullet::Awake() { _initialScale = transform().LocalScale(); }

void Bullet::OnEnable() {
    // A reused instance starts at its authored size, whatever its last life tweened it to.
    transform().SetLocalScale(_initialScale);
    // A cancelled source cannot be used again, so each activation gets a fresh one.
    _cancellationTokenSource.emplace();
}

void Bullet::OnDisable() {
    if (_cancellationTokenSource) {
        // The member is emptied before Cancel, so anything resumed by the cancellation no longer
        // finds the old source there.
        Engine::CancellationTokenSource old = std::move(*_cancellationTokenSource);
        _cancellationTokenSource.reset();
        old.Cancel();
        old.Dispose();
    }
    Engine::Tween::KillAll(transform());
}

Engine::CancellationToken Bullet::LifeToken() {
    // Covers a launch made while no source exists, such as before activation.
    if (!_cancellationTokenSource) _cancellationTokenSource.emplace();
    return _cancellationTokenSource->Token();
}

void Bullet::Initialize(Character::IDamageable* target, float damage, Character::CharacterType targetType) {
    Engine::Vector3 direction;
    if (target) {
        Engine::Vector3 d = target->Position() - transform().Position();
        // Aiming is flat: a difference in depth must not shorten the direction in the plane.
        d.z = 0.f;
        if (d.Magnitude() > 0.00001f) direction = d.Normalized();
    }
    // A target 3 right and 3 up gives 45 degrees; Flight then follows the rotated right axis.
    const float angle = std::atan2(direction.y, direction.x) * Engine::Mathf::Rad2Deg;
    transform().SetRotation(angle);
    Launch(damage, targetType);
}

void Bullet::Launch(float damage, Character::CharacterType targetType) {
    _damage = damage;
    _targetType = targetType;
    Engine::CancellationToken token = LifeToken();
    Flight(token).Forget();
    Lifetime(token).Forget();
}

Engine::Task<> Bullet::Flight(Engine::CancellationToken token) {
    try {
        while (!token.IsCancellationRequested()) {
            Engine::Vector2 right = transform().Right();
            // At speed 10 and a fixed step of 0.02 s the bullet advances 0.2 units per step.
            const float step = speed * Engine::Application::Current().Time().fixedDeltaTime;
            transform().SetPosition(transform().Position() + Engine::Vector3(right * step));
            co_await Engine::PhysicsStep(token);
        }
    } catch (const Engine::OperationCanceled&) {
        // Back in the pool: the flight ends where the bullet is.
    }
}

Engine::Task<> Bullet::Lifetime(Engine::CancellationToken token) {
    try {
        co_await Engine::Delay(_maxLifetime, token);
    } catch (const Engine::OperationCanceled&) {
        // Returning here keeps a cancelled wait from deactivating an instance that may already be
        // in its next use.
        co_return;
    }
    gameObject().SetActive(false);
}

void Bullet::OnTriggerEnter2D(Engine::Collider2D& other) {
    // The first hit deactivates the bullet, so further touches reported in the same step do no
    // damage.
    if (!gameObject().ActiveInHierarchy()) return;
    if (Character::IDamageable* target = FindDamageable(other, _targetType)) GiveDamage(target);
}

void Bullet::GiveDamage(Character::IDamageable* target) {
    target->GetDamage(_damage, damageFloating);
    gameObject().SetActive(false);
}

}  // namespace Gameplay::Behaviours
