/*
 * Replaces the base's aimed, single-hit flight with a straight one that goes on through its
 * targets. LaunchAlong triggers OnLaunched, which starts the life timer, so movement and timer run
 * side by side and the first to finish deactivates the object: at speed 4 the 10 units need 2.5
 * seconds, and the default life of 2 ends it first.
 */
#include "Scripts/GamePlay/Behaviours/DamageBehaviours/SwordFishBehaviour.h"

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "content/ComponentRegistry.h"
#include "core/Transform.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SwordFishBehaviour, "SwordFishBehaviour");

void SwordFishBehaviour::SelfLaunch(Engine::Vector3 targetPosition, float speed) {
    (void)targetPosition;
    transform().SetRotation(0.f);
    LaunchAlong(Engine::Vector3{1.f, 0.f, 0.f}, speed);
}

void SwordFishBehaviour::OnLaunched() { HideAfterLifetime(Use()).Forget(); }

Engine::Task<> SwordFishBehaviour::HideAfterLifetime(uint32_t use) {
    co_await Engine::Delay(lifeTime);
    // A fish that went back to the pool and was launched again keeps its new life.
    if (use != Use()) co_return;
    SetColliderEnabled(false);
    SetModelVisible(false);
    gameObject().SetActive(false);
}

// Leaves the collider on and _hit false: the next target can still be hit, and FlightEnded still
// deactivates the object at the end.
void SwordFishBehaviour::OnHitDamageable(Character::IDamageable* damageable) {
    if (Engine::ParticleSystem* p = hitParticle.Get()) p->Play();
    if (Engine::GameObject* wind = windParticle.Get()) wind->SetActive(false);
    SkillHit(gameObject(), *damageable, damage, floatingTxt);
}

}  // namespace Gameplay::Behaviours
