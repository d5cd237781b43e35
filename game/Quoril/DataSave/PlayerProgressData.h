#pragma once
#include "Quoril/DataSave/LevelInfo.h"
#include "Quoril/DataSave/StableList.h"

namespace Quoril::DataSave {

// The current level and which levels are open.
class PlayerProgressData {
public:
    // Index of the level that "Gameplay" plays. A save may hold any value: users clamp it.
    int Level = 0;
    // One entry per level asked about, in the order they were created.
    StableList<LevelInfo> LevelInfos;

    // The entry for lvl, created on first request (only level 0 starts open).
    LevelInfo& GetInfo(int lvl);
    // Opens the next level and makes it current, unless the current one is the last of mapCount.
    void LevelCompleted(int mapCount);

    template <class V>
    void VisitFields(V& v) {
        v("Level", Level);
        v("LevelInfos", LevelInfos);
    }
};

}  // namespace Quoril::DataSave
