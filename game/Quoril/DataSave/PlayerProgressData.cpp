/*
 * Finds level entries by linear search, appending one when none matches.
 */
#include "Quoril/DataSave/PlayerProgressData.h"

namespace Quoril::DataSave {

LevelInfo& PlayerProgressData::GetInfo(int lvl) {
    for (auto& info : LevelInfos)
        if (info.Level == lvl) return info;
    LevelInfos.push_back(LevelInfo{lvl, lvl == 0});
    return LevelInfos.back();
}

void PlayerProgressData::LevelCompleted(int mapCount) {
    int next = Level + 1;
    // With mapCount 3 and Level 2, next is 3 and nothing changes.
    if (next >= mapCount) return;
    LevelInfo& info = GetInfo(next);
    Level = next;
    info.IsOpen = true;
}

}  // namespace Quoril::DataSave
