#pragma once
#include "core/Math.h"

namespace Gameplay::SO {
class ItemAction;
}

namespace Gameplay::Character {

// What the player's trigger needs of an item that reaches it (the item component implements it):
// the collection itself, which switches the item's collider off at once, and the action it
// carries (null for an item without one).
class IItemCollectable {
public:
    virtual ~IItemCollectable() = default;
    virtual void OnCollectedByPlayer(Engine::Vector3 playerPosition) = 0;
    virtual SO::ItemAction* CollectedItemAction() const = 0;
};

}  // namespace Gameplay::Character
