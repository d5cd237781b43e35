#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/LevelInfo.h"
#include "Scripts/GamePlay/SO/RecordCheck.h"

namespace Gameplay::SO {

// The levels, indexed by the saved level. A level past the list plays the last one again.
class WaveDataHolder {
public:
    std::vector<LevelInfo> Waves;

    // Null only when no level is authored.
    Gameplay::SO::WaveData* GetWaveData(int level) const;
    // The level's thresholds (the list itself). Throws std::out_of_range when no level is authored.
    const std::vector<PerkByXp>& GetPerks(int level) const;

    void CheckContent(const RecordCheck& check, const std::string& field) const;

    template <class V>
    void VisitFields(V& v) {
        v("Waves", Waves);
    }

private:
    const LevelInfo* Clamped(int level) const;
};

}  // namespace Gameplay::SO
