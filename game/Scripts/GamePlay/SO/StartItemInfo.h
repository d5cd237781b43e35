#pragma once
#include "Scripts/GamePlay/Behaviours/ItemType.h"

namespace Gameplay::SO {

// Items added to the item area when a wave starts.
struct StartItemInfo {
    Behaviours::ItemType itemType = Behaviours::ItemType::none;
    int level = 0;
    int count = 0;

    template <class V>
    void VisitFields(V& v) {
        v("itemType", itemType);
        v("level", level);
        v("count", count);
    }
};

}  // namespace Gameplay::SO
