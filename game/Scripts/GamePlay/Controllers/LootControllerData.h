#pragma once
#include "core/GameObject.h"
#include "core/Object.h"

namespace Gameplay::Controllers {

// Where spawned items land: the centre of the item area, authored in the level scene.
struct LootControllerData {
    Engine::Handle<Engine::GameObject> targetPosition;

    template <class V>
    void VisitFields(V& v) {
        v("targetPosition", targetPosition);
    }
};

}  // namespace Gameplay::Controllers
