/*
 * Registers an item component whose Awake runs the mergeable setup and then fixes its kind as
 * Attack.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/AttackItem.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(AttackItem, "AttackItem");

void AttackItem::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Attack);
}

}  // namespace Gameplay::Behaviours
