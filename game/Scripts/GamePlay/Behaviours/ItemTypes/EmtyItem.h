#pragma once
#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "Scripts/GamePlay/Behaviours/Item.h"

namespace Gameplay::Behaviours {

// The empty item: filler that never merges and carries nothing. Effectors still copy it (kind
// Emty, level 0).
class EmtyItem : public Item, public IEffectable {
public:
    Behaviours::ItemType ItemType() const override { return Item::ItemType(); }
    // Nothing authors or sets it.
    int ItemLevel() const override { return _itemLevel; }

    void Awake() override;

private:
    int _itemLevel = 0;
};

}  // namespace Gameplay::Behaviours
