#pragma once
#include "core/GameObject.h"
#include "core/Object.h"
#include "physics/Rigidbody2D.h"

namespace Gameplay::Controllers::Collectors {

// How a tool's carriage moves sideways and carries its load to the hole.
struct HorizontalMovementData {
    float motorSpeed = 0.f;
    float maxTorque = 0.f;
    // Gain of the carry to the hole, per second.
    float speedMoveHole = 0.f;
    // Cap of the sideways carry speed, world units per second.
    float holeMaxSpeed = 0.f;
    // Its world x is the drop point above the hole; the carry only moves towards lower x.
    Engine::Handle<Engine::GameObject> holeTargetPosition;
    Engine::Handle<Engine::Rigidbody2D> horizontalRb;
    // Shown while the tool is ready to catch.
    Engine::Handle<Engine::GameObject> aimObject;

    template <class V>
    void VisitFields(V& v) {
        v("motorSpeed", motorSpeed);
        v("maxTorque", maxTorque);
        v("speedMoveHole", speedMoveHole);
        v("holeMaxSpeed", holeMaxSpeed);
        v("holeTargetPosition", holeTargetPosition);
        v("horizontalRb", horizontalRb);
        v("aimObject", aimObject);
    }
};

}  // namespace Gameplay::Controllers::Collectors
