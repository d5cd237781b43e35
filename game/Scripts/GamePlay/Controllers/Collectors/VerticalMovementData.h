#pragma once
#include "core/Object.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"

namespace Gameplay::Controllers::Collectors {

// How a tool's head goes down and up on its slider.
struct VerticalMovementData {
    // The descent ends when the absolute vertical speed falls below it.
    float stopvelocity = 0.05f;
    float maxUpVelocity = 0.5f;
    // Negative: downwards.
    float maxDownVelocity = -1.f;
    float motorSpeedDown = 0.f;
    float motorSpeedUp = 0.f;
    float maxTorque = 0.f;
    float maxUpTorque = 0.f;
    float lowerLimit = 0.f;
    Engine::Handle<Engine::Rigidbody2D> verticalRb;
    Engine::Handle<Engine::SliderJoint2D> verticalJoint;

    template <class V>
    void VisitFields(V& v) {
        v("stopvelocity", stopvelocity);
        v("maxUpVelocity", maxUpVelocity);
        v("maxDownVelocity", maxDownVelocity);
        v("motorSpeedDown", motorSpeedDown);
        v("motorSpeedUp", motorSpeedUp);
        v("maxTorque", maxTorque);
        v("maxUpTorque", maxUpTorque);
        v("lowerLimit", lowerLimit);
        v("verticalRb", verticalRb);
        v("verticalJoint", verticalJoint);
    }
};

}  // namespace Gameplay::Controllers::Collectors
