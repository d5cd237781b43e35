/*
 * Finds an upgrade table by its kind and checks the authored rows of every table. Lookup is a
 * linear search that returns a copy, so changing the result leaves the stored tables as they were.
 */
#include "Scripts/GamePlay/SO/PlayerStaticUpgradeData.h"

#include <cmath>

namespace Gameplay::SO {

StaticUpgradeInfo PlayerStaticUpgradeData::GetStaticUpgradeInfo(Quoril::DataSave::UpgradeType type) const {
    // The first match wins; a later table of the same kind is never returned.
    for (const auto& info : staticUpgradeInfo)
        if (info.UpgradeType == type) return info;
    return {};
}

void PlayerStaticUpgradeData::CheckContent(const RecordCheck& check, const std::string& field) const {
    for (size_t i = 0; i < staticUpgradeInfo.size(); ++i) {
        const auto& info = staticUpgradeInfo[i];
        const std::string at = field + "." + RecordCheck::Item("staticUpgradeInfo", i);
        check.Require(!info.UpgradeDetails.empty(), at + ".UpgradeDetails", "an upgrade table needs at least one row");
        for (size_t r = 0; r < info.UpgradeDetails.size(); ++r) {
            const auto& row = info.UpgradeDetails[r];
            const std::string rowAt = at + "." + RecordCheck::Item("UpgradeDetails", r);
            // Infinity would pass the >= 0 test alone, hence the finite test. A Value may be
            // negative.
            check.Require(std::isfinite(row.Price) && row.Price >= 0.f, rowAt + ".Price", "must be a price of 0 or more");
            check.Require(std::isfinite(row.Value), rowAt + ".Value", "must be a finite number");
        }
    }
}

}  // namespace Gameplay::SO
