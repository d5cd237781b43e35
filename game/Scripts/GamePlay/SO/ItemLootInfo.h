#pragma once
#include "Scripts/GamePlay/Behaviours/ItemType.h"

namespace Gameplay::SO {

// count items of that kind and level are dropped.
struct ItemLootInfo {
    Behaviours::ItemType itemType = Behaviours::ItemType::none;
    int count = 0;
    int level = 0;

    template <class V>
    void VisitFields(V& v) {
        v("itemType", itemType);
        v("count", count);
        v("level", level);
    }
};

}  // namespace Gameplay::SO
