/*
 * Hops to an offset point, then damages the circle around damageTarget and shows the particle
 * object. The particle is hidden again at each activation.
 */
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/OctopusLightning.h"

#include <stdexcept>

#include "content/ComponentRegistry.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(OctopusLightning, "OctopusLightning");

void OctopusLightning::OnEnable() {
    AreaSkillBehaviour::OnEnable();
    if (Engine::GameObject* p = particle.Get()) p->SetActive(false);
    SetDisableSelf(4.f);
}

float OctopusLightning::FlightTime(Engine::Vector3 target, float speed) const {
    if (!(speed > 0.f)) throw std::invalid_argument("an octopus lightning's flight needs a speed above 0");
    return (target - transform().Position()).Magnitude() / speed;
}

void OctopusLightning::SelfRotation(Engine::Vector3 target, float speed) {
    Engine::Tween::Rotate(transform(), 0.f, FlightTime(target, speed), Engine::RotateMode::Full)
        .SetEase(Engine::Ease::Linear);
}

void OctopusLightning::SelfExecute(Engine::Vector3 target, float speed, Engine::Vector3 offset) {
    // The offset does not lengthen the flight: a target 4 units away at speed 8 is reached in 0.5
    // s with or without it.
    Engine::Tween::Jump(transform(), target + offset, 1.f, 1, FlightTime(target, speed)).OnComplete([this] {
        Execute();
    });
}

void OctopusLightning::Execute() {
    // Without a damageTarget the strike falls at the object's own position.
    Engine::GameObject* at = damageTarget.Get();
    HitCircle((at ? at->transform().Position() : transform().Position()).XY(), floatingText);
    if (Engine::GameObject* p = particle.Get()) p->SetActive(true);
    // The 4 s timer keeps running beside this one and the earlier wins: after a landing at 3.8 s
    // the object goes at 4 s.
    SetDisableSelf(0.5f);
}

}  // namespace Gameplay::Behaviours
