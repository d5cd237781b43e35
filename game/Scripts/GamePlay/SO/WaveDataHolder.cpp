/*
 * Maps a saved level to its waves and its perk thresholds. Both lookups go through Clamped, so
 * they agree on the level used when the number lies outside the list.
 */
#include "Scripts/GamePlay/SO/WaveDataHolder.h"

#include <stdexcept>

namespace Gameplay::SO {

// The pointer leads into Waves, so it holds only until that list is changed. With 4 levels, level
// 9 gives entry 3 and level -1 gives entry 0.
const LevelInfo* WaveDataHolder::Clamped(int level) const {
    if (Waves.empty()) return nullptr;
    int last = static_cast<int>(Waves.size()) - 1;
    return &Waves[static_cast<size_t>(level < 0 ? 0 : (level > last ? last : level))];
}

Gameplay::SO::WaveData* WaveDataHolder::GetWaveData(int level) const {
    const LevelInfo* info = Clamped(level);
    return info ? info->WaveData.Get() : nullptr;
}

const std::vector<PerkByXp>& WaveDataHolder::GetPerks(int level) const {
    const LevelInfo* info = Clamped(level);
    // The result is a reference to a stored list, so with no level there is nothing to return.
    if (!info) throw std::out_of_range("no level is authored");
    return info->PerkByXps;
}

void WaveDataHolder::CheckContent(const RecordCheck& check, const std::string& field) const {
    check.Require(!Waves.empty(), field + ".Waves", "at least one level must be authored");
    for (size_t i = 0; i < Waves.size(); ++i) {
        const std::string at = field + "." + RecordCheck::Item("Waves", i);
        // Both references are resolved here, so a name that leads to no record is caught during
        // the check and not in play.
        check.Require(Waves[i].WaveData.Get() != nullptr, at + ".WaveData", "names no wave data");
        check.Require(!Waves[i].PerkByXps.empty(), at + ".PerkByXps", "a level needs at least one perk threshold");
        for (size_t p = 0; p < Waves[i].PerkByXps.size(); ++p) {
            const PerkByXp& perk = Waves[i].PerkByXps[p];
            const std::string perkAt = at + "." + RecordCheck::Item("PerkByXps", p);
            check.Require(perk.needXp >= 1, perkAt + ".needXp", "must be at least 1");
            check.Require(perk.perkGroupHolder.Get() != nullptr, perkAt + ".perkGroupHolder", "names no perk group");
        }
    }
}

}  // namespace Gameplay::SO
