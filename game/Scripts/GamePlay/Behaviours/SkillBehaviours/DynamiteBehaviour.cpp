/*
 * Flies a dynamite to its target and sets off the blast on landing. Jump and spin take their
 * duration from the same FlightTime, so they end together when started from the same position with
 * equal arguments.
 */
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/DynamiteBehaviour.h"

#include <stdexcept>

#include "content/ComponentRegistry.h"
#include "core/Random.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(DynamiteBehaviour, "DynamiteBehaviour");

void DynamiteBehaviour::OnEnable() {
    AreaSkillBehaviour::OnEnable();
    // Execute hides the model, so a reused instance has to show it again.
    if (Engine::GameObject* m = model.Get()) m->SetActive(true);
}

float DynamiteBehaviour::FlightTime(Engine::Vector3 target, float speed) const {
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds.
    // A distance of 5 at speed 10 gives 0.5 s.
    if (!(speed > 0.f)) throw std::invalid_argument("a dynamite's flight needs a speed above 0");
    return (target - transform().Position()).Magnitude() / speed;
}

void DynamiteBehaviour::SelfExecute(Engine::Vector3 target, float speed) {
    Engine::Tween::Jump(transform(), target, 1.f, 1, FlightTime(target, speed)).OnComplete([this] { Execute(); });
}

void DynamiteBehaviour::RotateSelf(Engine::Vector3 target, float speed) {
    const float spin = Engine::Random::Range(720.f, 1440.f);
    Engine::Tween::Rotate(transform(), spin, FlightTime(target, speed), Engine::RotateMode::Full)
        .SetEase(Engine::Ease::Linear);
}

void DynamiteBehaviour::Execute() {
    const Engine::Vector3 at = transform().Position();
    HitCircle(at.XY(), floatingTxt);
    // The effect may be built of several systems (a cloud and its ring): all of them go off.
    if (Engine::ParticleSystem* p = explosionParticleSystem.Get())
        for (Engine::ParticleSystem* part : p->gameObject().GetComponentsInChildren<Engine::ParticleSystem>()) part->Play();
    // Only the model disappears; the object itself stays active so the explosion can play out.
    if (Engine::GameObject* m = model.Get()) m->SetActive(false);
    SetDisableSelf(1.f);
}

}  // namespace Gameplay::Behaviours
