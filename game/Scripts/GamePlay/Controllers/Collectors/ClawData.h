#pragma once
#include <vector>

#include "Scripts/GamePlay/Controllers/Collectors/HorizontalMovementData.h"
#include "Scripts/GamePlay/Controllers/Collectors/VerticalMovementData.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "render/ParticleSystem.h"

namespace Gameplay::Controllers::Collectors {

// The claw's parts in the level scene and its tuning.
struct ClawData {
    // The collision parts: layer 7 while active, 13 while parked.
    std::vector<Engine::Handle<Engine::GameObject>> clawLayer;
    HorizontalMovementData horizontalMovementData;
    VerticalMovementData verticalMovementData;
    // Finger hinge motor speed, degrees per second, and its torque limit.
    float motorSpeed = 100.f;
    float clawMaxMotorTorque = 1.f;
    // The middle body's rotation at or below which the load may drop.
    float dropAngle = -80.f;
    Engine::Handle<Engine::Rigidbody2D> mainRb;
    Engine::Handle<Engine::HingeJoint2D> LeftUpJoint;
    Engine::Handle<Engine::HingeJoint2D> RightUpJoint;
    Engine::Handle<Engine::HingeJoint2D> MidJoint;
    // Maximum speed (units per second) and smooth time (seconds) of the sideways follow.
    float horizantalSpeed = 0.f;
    Engine::Handle<Engine::GameObject> model;
    float smoothTime = 0.f;
    // Its y is the carriage's working height.
    Engine::Handle<Engine::GameObject> StartPosition;
    std::vector<Engine::Handle<Engine::GameObject>> upgradeBones;
    Engine::Handle<Engine::ParticleSystem> upgradeParticle;
    std::vector<Engine::Handle<Engine::Rigidbody2D>> ChainRigidbodys;

    template <class V>
    void VisitFields(V& v) {
        v("clawLayer", clawLayer);
        v("horizontalMovementData", horizontalMovementData);
        v("verticalMovementData", verticalMovementData);
        v("motorSpeed", motorSpeed);
        v("clawMaxMotorTorque", clawMaxMotorTorque);
        v("dropAngle", dropAngle);
        v("mainRb", mainRb);
        v("LeftUpJoint", LeftUpJoint);
        v("RightUpJoint", RightUpJoint);
        v("MidJoint", MidJoint);
        v("horizantalSpeed", horizantalSpeed);
        v("model", model);
        v("smoothTime", smoothTime);
        v("StartPosition", StartPosition);
        v("upgradeBones", upgradeBones);
        v("upgradeParticle", upgradeParticle);
        v("ChainRigidbodys", ChainRigidbodys);
    }
};

}  // namespace Gameplay::Controllers::Collectors
