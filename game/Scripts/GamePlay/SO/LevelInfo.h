/*
 * Pairs a level's wave record with its list of perk entries and exposes both to a field visitor.
 */
#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/PerkByXp.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "serialization/RecordRef.h"

namespace Gameplay::SO {

// One level's configuration (not the saved Quoril::DataSave::LevelInfo).
struct LevelInfo {
    // The type is spelled out in full because the member has the same name.
    Engine::RecordRef<Gameplay::SO::WaveData> WaveData;
    std::vector<PerkByXp> PerkByXps;

    template <class V>
    void VisitFields(V& v) {
        v("WaveData", WaveData);
        v("PerkByXps", PerkByXps);
    }
};

}  // namespace Gameplay::SO
