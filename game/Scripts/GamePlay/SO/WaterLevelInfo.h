#pragma once

namespace Gameplay::SO {

struct WaterLevelInfo {
    float waterLevel = 0.f;  // the water body's vertical scale, authored within 0..1.5
    float animTime = 0.f;    // seconds the water takes to get there

    template <class V>
    void VisitFields(V& v) {
        v("waterLevel", waterLevel);
        v("animTime", animTime);
    }
};

}  // namespace Gameplay::SO
