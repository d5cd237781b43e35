/*
 * Groups the wave, player upgrade and level visual data in one record, so that one CheckContent
 * call covers them.
 */
#pragma once
#include "Scripts/GamePlay/SO/LevelVisualData.h"
#include "Scripts/GamePlay/SO/PlayerStaticUpgradeData.h"
#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "serialization/Record.h"

namespace Gameplay::SO {

// The root configuration record; the root scope registers its three members.
class GameDatabase : public Engine::Record {
public:
    WaveDataHolder waveData;

    // Returned by mutable reference, so a caller's changes reach the record itself, while the
    // level visuals are read-only. The types are written in full because the accessors share their
    // names.
    Gameplay::SO::PlayerStaticUpgradeData& PlayerStaticUpgradeData() { return _playerStaticUpgradeData; }
    const Gameplay::SO::LevelVisualData& LevelVisualData() const { return _levelVisualData; }

    void CheckContent(const RecordCheck& check) const;

    template <class V>
    void VisitFields(V& v) {
        v("waveData", waveData);
        v("PlayerStaticUpgradeData", _playerStaticUpgradeData);
        v("LevelVisualData", _levelVisualData);
    }

private:
    Gameplay::SO::PlayerStaticUpgradeData _playerStaticUpgradeData;
    Gameplay::SO::LevelVisualData _levelVisualData;
};

}  // namespace Gameplay::SO
