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

void SwordFishBehaviour::OnLaunched() { HideAfterLifetime().Forget(); }

Engine::Task<> SwordFishBehaviour::HideAfterLifetime() {
    co_await Engine::Delay(lifeTime);
    SetColliderEnabled(false);
    SetModelVisible(false);
}

void SwordFishBehaviour::OnHitDamageable(Character::IDamageable* damageable) {
    if (Engine::ParticleSystem* p = hitParticle.Get()) p->Play();
    if (Engine::GameObject* wind = windParticle.Get()) wind->SetActive(false);
    SkillHit(gameObject(), *damageable, damage, floatingTxt);
}

}  // namespace Gameplay::Behaviours
