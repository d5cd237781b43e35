#pragma once
#include <vector>

#include "Quoril/DataSave/UpgradeType.h"
#include "Scripts/GamePlay/SO/UpgradeDetail.h"

namespace Gameplay::SO {

// The price and value table of one upgrade kind, indexed by upgrade level.
struct StaticUpgradeInfo {
    Quoril::DataSave::UpgradeType UpgradeType = Quoril::DataSave::UpgradeType::None;
    std::vector<UpgradeDetail> UpgradeDetails;

    // The row for lvl, read within the table: a saved level past the table reads the last row,
    // a negative one the first. A missing table reads as price and value 0, with a warning.
    UpgradeDetail GetDetail(int lvl) const;
    bool IsMaxLvl(int lvl) const { return lvl >= static_cast<int>(UpgradeDetails.size()); }

    template <class V>
    void VisitFields(V& v) {
        v("UpgradeType", UpgradeType);
        v("UpgradeDetails", UpgradeDetails);
    }
};

}  // namespace Gameplay::SO
