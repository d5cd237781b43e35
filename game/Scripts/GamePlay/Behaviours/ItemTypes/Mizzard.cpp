/*
 * Registers an item component whose Awake copies the authored type field into its kind.
 */
#include "Scripts/GamePlay/Behaviours/ItemTypes/Mizzard.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Mizzard, "Mizzard");

void Mizzard::Awake() {
    MergableItem::Awake();
    SetItemType(type);
}

}  // namespace Gameplay::Behaviours
