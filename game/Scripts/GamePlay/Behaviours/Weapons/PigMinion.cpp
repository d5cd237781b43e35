/*
 * Animates the pig around the bullet's flight. Enabling pops the model up from nothing and then
 * starts an endless squash on the pig's own transform. A hit deals the damage at once, but the
 * object stays active until the model has shrunk away.
 */
#include "Scripts/GamePlay/Behaviours/Weapons/PigMinion.h"

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(PigMinion, "PigMinion");

void PigMinion::OnEnable() {
    Bullet::OnEnable();
    Engine::GameObject* m = model.Get();
    if (!m) return;
    m->transform().SetLocalScale(Engine::Vector3::Zero());
    Engine::Tween::Scale(m->transform(), 1.f, 0.3f).SetEase(Engine::Ease::OutBounce).OwnedBy(*this).OnComplete([this] {
        // The pig may have been switched off while its model was still growing; an endless bounce
        // must not start then.
        if (!gameObject().ActiveInHierarchy()) return;
        bounceTween = Engine::Tween::Scale(transform(), Engine::Vector3{1.15f, 0.85f, 1.f}, 0.2f)
                          .SetEase(Engine::Ease::InOutSine)
                          .SetLoops(-1, Engine::LoopType::Yoyo);
    });
}

void PigMinion::OnDisable() {
    Bullet::OnDisable();
    // The bounce runs on the pig's transform, not the model's, so killing the model's tweens below
    // would not cover it.
    bounceTween.Kill();
    if (Engine::GameObject* m = model.Get()) Engine::Tween::KillAll(m->transform());
}

void PigMinion::Initialize(float damage, Character::CharacterType targetType) {
    _maxLifetime = 4.f;
    Launch(damage, targetType);
}

void PigMinion::GiveDamage(Character::IDamageable* target) {
    SkillHit(gameObject(), *target, _damage, damageFloating);
    if (Engine::ParticleSystem* p = explosionParticle.Get()) p->Play();
    Engine::GameObject* m = model.Get();
    // With no model there is no shrink whose end could switch the pig off, so it happens here.
    if (!m) {
        gameObject().SetActive(false);
        return;
    }
    Engine::Tween::Scale(m->transform(), 0.f, 0.5f).SetEase(Engine::Ease::OutBounce).OwnedBy(*this).OnComplete([this] {
        bounceTween.Kill();
        gameObject().SetActive(false);
    });
}

}  // namespace Gameplay::Behaviours
