/*
 * Forwards the content check to two nested parts, passing each one's field name along, then
 * requires at least one level.
 */
#include "Scripts/GamePlay/SO/GameDatabase.h"

namespace Gameplay::SO {

void GameDatabase::CheckContent(const RecordCheck& check) const {
    waveData.CheckContent(check, "waveData");
    _playerStaticUpgradeData.CheckContent(check, "PlayerStaticUpgradeData");
    check.Require(_levelVisualData.LevelCount() >= 1, "LevelVisualData.LevelVisualInfos", "name at least one level");
}

}  // namespace Gameplay::SO
