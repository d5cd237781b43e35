/*
 * Registers an item component that becomes mergeable in Awake and merges under the kind Stick.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/Stick.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Stick, "Stick");

void Stick::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Stick);
}

}  // namespace Gameplay::Behaviours
