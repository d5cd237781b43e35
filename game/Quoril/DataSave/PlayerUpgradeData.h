#pragma once
#include "Quoril/DataSave/StableList.h"
#include "Quoril/DataSave/UpgradeInfo.h"

namespace Quoril::DataSave {

// The bought level of each upgrade kind.
class PlayerUpgradeData {
public:
    // The entry for type, created at level 0 on first request.
    UpgradeInfo& GetUpgradeInfo(UpgradeType type);
    const StableList<UpgradeInfo>& Upgrades() const { return upgrades; }

    template <class V>
    void VisitFields(V& v) {
        v("upgrades", upgrades);
    }

private:
    StableList<UpgradeInfo> upgrades;
};

}  // namespace Quoril::DataSave
