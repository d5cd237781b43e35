/*
 * Labels the item with its factor at Awake and, when run, clones the listed items in order before
 * the base Execute switches the item off.
 */
#include "Scripts/GamePlay/Behaviours/EffectorTypes/Multiplier.h"

#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/Utils/NumberFormat.h"
#include "content/ComponentRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Behaviours::EffectorTypes {

ENGINE_REGISTER_COMPONENT(Multiplier, "Multiplier");

void Multiplier::Awake() {
    EffectorItem::Awake();
    WriteLabel("x" + Utils::NumberFormat::ToString(value));
    SetItemType(Behaviours::ItemType::Multiplier);
}

Engine::Task<> Multiplier::Execute(std::vector<IEffectable*>& effectableItems, Engine::Vector3 spawnPosition) {
    // By index, and the length read again each time: the hole's list may change between frames.
    for (size_t i = 0; i < effectableItems.size(); ++i) {
        // With a value of 3 and the list A, B the requests are A, A, B, B over four frames; a
        // value of 1 copies nothing. The size is checked here too, since the list can shrink
        // during the wait.
        for (int copy = 0; copy < value - 1 && i < effectableItems.size(); ++copy) {
            if (Controllers::ItemController* controller = GetItemController())
                controller->CloneItem(effectableItems[i], spawnPosition);
            co_await Engine::NextFrame();
        }
    }
    co_await EffectorItem::Execute(effectableItems, spawnPosition);
}

}  // namespace Gameplay::Behaviours::EffectorTypes
