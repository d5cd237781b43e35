#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/ItemInfo.h"

namespace Gameplay::SO {

// The templates of one item kind, one per level.
struct ItemHolderByType {
    Behaviours::ItemType itemType = Behaviours::ItemType::none;
    std::vector<ItemInfo> items;

    template <class V>
    void VisitFields(V& v) {
        v("itemType", itemType);
        v("items", items);
    }
};

}  // namespace Gameplay::SO
