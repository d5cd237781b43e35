/*
 * Registers an item component that becomes mergeable in Awake and is matched by the kind
 * Lightning.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/Lightning.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Lightning, "Lightning");

void Lightning::Awake() {
    MergableItem::Awake();
    SetItemType(Behaviours::ItemType::Lightning);
}

}  // namespace Gameplay::Behaviours
