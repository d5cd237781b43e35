/*
 * Serves the waves of a level by index and checks their authored numbers. The check stops at the
 * first fault, going wave by wave: water first, then start items, then enemy groups.
 */
#include "Scripts/GamePlay/SO/WaveData.h"

#include <stdexcept>

namespace Gameplay::SO {

WaveInfo WaveData::GetWaveInfo(int index) const {
    // With no waves last would be -1 and the index below would fall outside the list.
    if (waves.empty()) throw std::out_of_range("wave data '" + Id() + "' has no waves");
    int last = static_cast<int>(waves.size()) - 1;
    // With 3 waves, index 5 gives waves[2] and index -1 gives waves[0].
    return waves[static_cast<size_t>(index < 0 ? 0 : (index > last ? last : index))];
}

void WaveData::CheckContent(const RecordCheck& check) const {
    check.Require(!waves.empty(), "waves", "a level needs at least one wave");
    for (size_t w = 0; w < waves.size(); ++w) {
        const WaveInfo& wave = waves[w];
        const std::string at = RecordCheck::Item("waves", w);
        // A NaN level fails both comparisons and is rejected too.
        check.Require(wave.waterLevelInfo.waterLevel >= 0.f && wave.waterLevelInfo.waterLevel <= 1.5f,
                      at + ".waterLevelInfo.waterLevel", "must lie within 0 and 1.5");
        check.Require(wave.waterLevelInfo.animTime > 0.f, at + ".waterLevelInfo.animTime", "must be positive");
        // A wave may have no start items or no enemy groups; the loops then check nothing.
        for (size_t i = 0; i < wave.StartItems.size(); ++i) {
            const auto& item = wave.StartItems[i];
            const std::string itemAt = at + "." + RecordCheck::Item("StartItems", i);
            check.Require(item.count >= 1, itemAt + ".count", "must be at least 1");
            check.Require(item.level >= 0, itemAt + ".level", "must not be negative");
        }
        for (size_t i = 0; i < wave.EnemyInfos.size(); ++i) {
            const auto& group = wave.EnemyInfos[i];
            const std::string groupAt = at + "." + RecordCheck::Item("EnemyInfos", i);
            check.Require(group.count >= 1, groupAt + ".count", "must be at least 1");
            // 0 is allowed and means the group starts without a wait.
            check.Require(group.delayTime >= 0.f, groupAt + ".delayTime", "must not be negative");
        }
    }
}

}  // namespace Gameplay::SO
