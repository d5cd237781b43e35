/*
 * Looks up an upgrade by linear search and appends a level 0 entry when none matches.
 */
#include "Quoril/DataSave/PlayerUpgradeData.h"

namespace Quoril::DataSave {

UpgradeInfo& PlayerUpgradeData::GetUpgradeInfo(UpgradeType type) {
    for (auto& info : upgrades)
        if (info.UpgradeType == type) return info;
    upgrades.push_back(UpgradeInfo{type, 0});
    return upgrades.back();
}

}  // namespace Quoril::DataSave
