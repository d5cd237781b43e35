#pragma once
#include "Scripts/GamePlay/SO/EnemyWaveType.h"

namespace Gameplay::SO {

// One enemy group of a wave.
struct WaveEnemyInfo {
    EnemyWaveType enemyType = EnemyWaveType::Lvl1_Enemy_1;
    int count = 0;
    float delayTime = 0.f;  // seconds waited before the group starts

    template <class V>
    void VisitFields(V& v) {
        v("enemyType", enemyType);
        v("count", count);
        v("delayTime", delayTime);
    }
};

}  // namespace Gameplay::SO
