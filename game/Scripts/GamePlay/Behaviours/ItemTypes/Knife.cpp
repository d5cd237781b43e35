/*
 * Registers an item component that becomes mergeable in Awake and merges under the kind Knife.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/Knife.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Knife, "Knife");

void Knife::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Knife);
}

}  // namespace Gameplay::Behaviours
