/*
 * Registers an item component that wakes through Item directly, skipping the step that marks items
 * mergeable.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/EmtyItem.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(EmtyItem, "EmtyItem");

void EmtyItem::Awake() {
    Item::Awake();
    SetItemType(Behaviours::ItemType::Emty);
}

}  // namespace Gameplay::Behaviours
