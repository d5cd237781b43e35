#pragma once
#include <vector>

#include "Scripts/GamePlay/Controllers/Collectors/HorizontalMovementData.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBehaviour.h"
#include "Scripts/GamePlay/Controllers/Collectors/VerticalMovementData.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "render/ParticleSystem.h"

namespace Gameplay::Controllers::Collectors {

// The tentacle's parts in the level scene and its tuning.
struct TentacleData {
    HorizontalMovementData horizontalMovementData;
    VerticalMovementData verticalMovementData;
    // Maximum speed (units per second) and smooth time (seconds) of the sideways follow.
    float horizantalSpeed = 0.f;
    float smoothTime = 0.2f;
    // Every bone of every arm.
    Engine::Handle<Collectors::TentacleBehaviour> TentacleBehaviour;
    // Hinge half-ranges in degrees: stiff while idle, floppy while catching.
    float idleAngle = 4.f;
    float catchAngle = 60.f;
    Engine::Handle<Engine::GameObject> model;
    // One entry per arm, in arm order: the physical arm and its visible model.
    std::vector<Engine::Handle<Engine::GameObject>> TentacleArmsObjects;
    std::vector<Engine::Handle<Engine::GameObject>> TentacleArmsModels;
    Engine::Handle<Engine::ParticleSystem> upgradeParticle;
    // Its y is the carriage's working height.
    Engine::Handle<Engine::GameObject> StartPosition;

    template <class V>
    void VisitFields(V& v) {
        v("horizontalMovementData", horizontalMovementData);
        v("verticalMovementData", verticalMovementData);
        v("horizantalSpeed", horizantalSpeed);
        v("smoothTime", smoothTime);
        v("TentacleBehaviour", TentacleBehaviour);
        v("idleAngle", idleAngle);
        v("catchAngle", catchAngle);
        v("model", model);
        v("TentacleArmsObjects", TentacleArmsObjects);
        v("TentacleArmsModels", TentacleArmsModels);
        v("upgradeParticle", upgradeParticle);
        v("StartPosition", StartPosition);
    }
};

}  // namespace Gameplay::Controllers::Collectors
