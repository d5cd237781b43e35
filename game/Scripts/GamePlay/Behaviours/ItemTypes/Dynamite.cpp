/*
 * Registers an item component that wakes as a mergeable item, then takes the kind Dynamite for
 * merge matching.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/Dynamite.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Dynamite, "Dynamite");

void Dynamite::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Dynamite);
}

}  // namespace Gameplay::Behaviours
