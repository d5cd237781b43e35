/*
 * Labels the item with its value at Awake and, when run, asks the item controller for one random
 * copy per frame before the base Execute switches the item off. An empty list goes straight to
 * that last step.
 */
#include "Scripts/GamePlay/Behaviours/EffectorTypes/Adder.h"

#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/Utils/NumberFormat.h"
#include "content/ComponentRegistry.h"
#include "core/Random.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Behaviours::EffectorTypes {

ENGINE_REGISTER_COMPONENT(Adder, "Adder");

void Adder::Awake() {
    EffectorItem::Awake();
    WriteLabel("+" + Utils::NumberFormat::ToString(value));
    SetItemType(Behaviours::ItemType::Adder);
}

Engine::Task<> Adder::Execute(std::vector<IEffectable*>& effectableItems, Engine::Vector3 spawnPosition) {
    if (!effectableItems.empty()) {
        for (int i = 0; i < value; ++i) {
            // The hole's list may have lost items during the previous frame's wait.
            if (effectableItems.empty()) break;
            // Picked anew each round, so one item can be copied several times: a list of one with
            // a value of 3 asks for three copies of it.
            const int index = Engine::Random::Range(0, static_cast<int>(effectableItems.size()));
            if (Controllers::ItemController* controller = GetItemController())
                controller->CloneItem(effectableItems[static_cast<size_t>(index)], spawnPosition);
            co_await Engine::NextFrame();
        }
    }
    co_await EffectorItem::Execute(effectableItems, spawnPosition);
}

}  // namespace Gameplay::Behaviours::EffectorTypes
