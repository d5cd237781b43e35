/*
 * Shared base for area damage and timed deactivation. Each activation starts a new numbered use,
 * and disabling stops the tweens on the transform.
 */
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/AreaSkillBehaviour.h"

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "core/GameObject.h"
#include "physics/Collider2D.h"
#include "physics/PhysicsWorld.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

void AreaSkillBehaviour::OnEnable() { ++_use; }

void AreaSkillBehaviour::OnDisable() { Engine::Tween::KillAll(transform()); }

// The use number is captured now: a timer set in use 1 finds _use at 2 after a reuse and does
// nothing.
void AreaSkillBehaviour::SetDisableSelf(float waitTime) { DisableLater(waitTime, _use).Forget(); }

Engine::Task<> AreaSkillBehaviour::DisableLater(float waitTime, uint32_t use) {
    co_await Engine::Delay(waitTime);
    if (use == _use && gameObject().ActiveSelf()) gameObject().SetActive(false);
}

int AreaSkillBehaviour::HitCircle(Engine::Vector2 center, const Engine::TemplateRef& floatingText) {
    int hits = 0;
    for (Engine::Collider2D* collider : Engine::PhysicsWorld::Current().OverlapCircleAll(center, radius, targetLayer)) {
        // Colliders without a damageable of the wanted side are skipped and not counted.
        if (Character::IDamageable* target = FindDamageable(*collider, targetCharacterType)) {
            SkillHit(gameObject(), *target, damage, floatingText);
            ++hits;
        }
    }
    return hits;
}

}  // namespace Gameplay::Behaviours
