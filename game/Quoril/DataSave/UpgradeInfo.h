#pragma once
#include "Quoril/DataSave/UpgradeType.h"

namespace Quoril::DataSave {

// Levels bought of one upgrade kind, from 0.
struct UpgradeInfo {
    Quoril::DataSave::UpgradeType UpgradeType = Quoril::DataSave::UpgradeType::None;
    int UpgradeLevel = 0;

    template <class V>
    void VisitFields(V& v) {
        v("UpgradeType", UpgradeType);
        v("UpgradeLevel", UpgradeLevel);
    }
};

}  // namespace Quoril::DataSave
