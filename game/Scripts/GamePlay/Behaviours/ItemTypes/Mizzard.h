#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The item class of every kind without a class of its own (Mizzard, and Duck to Lobster): its
// kind is authored.
class Mizzard : public MergableItem {
public:
    Behaviours::ItemType type = Behaviours::ItemType::Mizzard;

    void Awake() override;

    template <class V>
    void VisitFields(V& v) {
        MergableItem::VisitFields(v);
        v("type", type);
    }
};

}  // namespace Gameplay::Behaviours
