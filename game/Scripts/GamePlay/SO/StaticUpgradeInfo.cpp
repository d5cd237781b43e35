/*
 * Reads one row of an upgrade table and keeps any level within its bounds.
 */
#include "Scripts/GamePlay/SO/StaticUpgradeInfo.h"

#include <string>

#include "core/Log.h"

namespace Gameplay::SO {

UpgradeDetail StaticUpgradeInfo::GetDetail(int lvl) const {
    if (UpgradeDetails.empty()) {
        Engine::Log::Warning("No upgrade table for upgrade type " + std::to_string(static_cast<int>(UpgradeType)) +
                             "; level " + std::to_string(lvl) + " reads as value 0");
        return {};
    }
    // With 5 rows last is 4, so level 7 reads row 4 and level -2 reads row 0.
    int last = static_cast<int>(UpgradeDetails.size()) - 1;
    return UpgradeDetails[static_cast<size_t>(lvl < 0 ? 0 : (lvl > last ? last : lvl))];
}

}  // namespace Gameplay::SO
