#pragma once
#include "Scripts/GamePlay/Behaviours/ItemType.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO {

// The template of one item kind at one level.
struct ItemInfo {
    Behaviours::ItemType itemType = Behaviours::ItemType::none;
    Engine::TemplateRef prefab;
    int level = 0;

    template <class V>
    void VisitFields(V& v) {
        v("itemType", itemType);
        v("prefab", prefab);
        v("level", level);
    }
};

}  // namespace Gameplay::SO
