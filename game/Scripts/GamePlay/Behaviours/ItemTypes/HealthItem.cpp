/*
 * Registers an item component whose Awake runs the mergeable setup first, then sets the kind to
 * Health.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/HealthItem.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(HealthItem, "HealthItem");

void HealthItem::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Health);
}

}  // namespace Gameplay::Behaviours
