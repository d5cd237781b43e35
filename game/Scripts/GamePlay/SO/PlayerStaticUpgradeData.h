#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "Scripts/GamePlay/SO/StaticUpgradeInfo.h"

namespace Gameplay::SO {

// The upgrade tables, one per upgrade kind.
class PlayerStaticUpgradeData {
public:
    std::vector<StaticUpgradeInfo> staticUpgradeInfo;

    // The first table of that kind; an empty one (kind None, no rows) when there is none.
    StaticUpgradeInfo GetStaticUpgradeInfo(Quoril::DataSave::UpgradeType type) const;

    void CheckContent(const RecordCheck& check, const std::string& field) const;

    template <class V>
    void VisitFields(V& v) {
        v("staticUpgradeInfo", staticUpgradeInfo);
    }
};

}  // namespace Gameplay::SO
