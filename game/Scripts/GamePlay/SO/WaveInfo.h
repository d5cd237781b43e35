#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/StartItemInfo.h"
#include "Scripts/GamePlay/SO/WaterLevelInfo.h"
#include "Scripts/GamePlay/SO/WaveEnemyInfo.h"

namespace Gameplay::SO {

// One wave of a level.
struct WaveInfo {
    WaterLevelInfo waterLevelInfo;
    std::vector<StartItemInfo> StartItems;
    std::vector<WaveEnemyInfo> EnemyInfos;
    // The next wave waits until no enemy is left; the background then scrolls on.
    bool mustClear = false;
    float time = 0.f;       // authored, read by nothing
    float delayTime = 0.f;  // authored, read by nothing (each group has its own)

    template <class V>
    void VisitFields(V& v) {
        v("waterLevelInfo", waterLevelInfo);
        v("StartItems", StartItems);
        v("EnemyInfos", EnemyInfos);
        v("mustClear", mustClear);
        v("time", time);
        v("delayTime", delayTime);
    }
};

}  // namespace Gameplay::SO
