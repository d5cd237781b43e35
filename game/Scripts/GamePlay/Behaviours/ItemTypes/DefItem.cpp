/*
 * Registers an item component that wakes as a mergeable item and takes the kind Defense.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/DefItem.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(DefItem, "DefItem");

void DefItem::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Defense);
}

}  // namespace Gameplay::Behaviours
