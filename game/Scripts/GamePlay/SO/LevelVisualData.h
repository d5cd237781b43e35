#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/LevelVisualInfo.h"

namespace Gameplay::SO {

// The level names; their count is the number of levels. A value record: copied when read.
struct LevelVisualData {
    std::vector<LevelVisualInfo> LevelVisualInfos;

    int LevelCount() const { return static_cast<int>(LevelVisualInfos.size()); }
    // The entry at level, or one without a name past the end (or below 0).
    LevelVisualInfo GetLevelVisualInfo(int level) const {
        if (level >= 0 && level < LevelCount()) return LevelVisualInfos[static_cast<size_t>(level)];
        return {};
    }
    bool IsOutOfBound(int crrLvl) const { return crrLvl >= LevelCount(); }

    template <class V>
    void VisitFields(V& v) {
        v("LevelVisualInfos", LevelVisualInfos);
    }
};

}  // namespace Gameplay::SO
