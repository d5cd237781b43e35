/*
 * Shows the weapon around a shot if it is hideable, and fires a pooled bullet when the attack
 * strikes. The shot is a task nobody awaits, so the model is hidden again without waiting for the
 * bullet to arrive from the pool.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/ProjectileWeapon.h"

#include "Scripts/GamePlay/Behaviours/Weapons/Bullet.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(ProjectileWeapon, "ProjectileWeapon");

void ProjectileWeapon::OnAttackStart() {
    if (isHideable) SetVisiable(true);
}

void ProjectileWeapon::OnAttack(Character::IDamageable* target, float damage) {
    Shot(target, damage).Forget();
    if (isHideable) SetVisiable(false);
}

Engine::Task<> ProjectileWeapon::Shot(Character::IDamageable* target, float damage) {
    if (!_objectPool || !target) co_return;
    // The target is another scene object: hold it weakly across the pool's wait.
    Engine::Handle<Engine::Component> targetHandle(dynamic_cast<Engine::Component*>(target));
    // Noted before the wait, because an empty handle afterwards could mean either a destroyed
    // component or a target that never was one.
    const bool targetIsComponent = targetHandle.IsAlive();
    Engine::GameObject* instance = co_await _objectPool->GetPooledObjectAsync(bulletPrefab);
    if (!instance) co_return;
    // The target died during the wait, so the raw pointer must not reach the bullet.
    if (targetIsComponent && !targetHandle) co_return;
    Engine::GameObject* spawn = bulletSpawnPoint.Get();
    // Placed before it is activated, so the bullet never appears at its previous position.
    instance->transform().SetPosition(spawn ? spawn->transform().Position() : transform().Position());
    instance->SetActive(true);
    if (Bullet* bullet = instance->GetComponent<Bullet>()) bullet->Initialize(target, damage, targetType);
    if (Engine::ParticleSystem* p = explosionEffect.Get()) p->Play();
}

}  // namespace Gameplay::Behaviours
