#pragma once
#include "Scripts/GamePlay/Controllers/Collectors/HorizontalMovementData.h"

namespace Gameplay::Controllers::Collectors {

// The tentacle's parts in the level scene and its tuning: the level has no tentacle rig yet, so
// only the fields every tool shares are here.
struct TentacleData {
    HorizontalMovementData horizontalMovementData;
    float horizantalSpeed = 0.f;
    float smoothTime = 0.2f;

    template <class V>
    void VisitFields(V& v) {
        v("horizontalMovementData", horizontalMovementData);
        v("horizantalSpeed", horizantalSpeed);
        v("smoothTime", smoothTime);
    }
};

}  // namespace Gameplay::Controllers::Collectors
