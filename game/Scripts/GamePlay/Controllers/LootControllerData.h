#pragma once
#include "core/GameObject.h"
#include "core/Object.h"

namespace Gameplay::Controllers {

// Where spawned items land (the centre of the item area) and where they appear before they jump
// there (the tank's way in, above the water), authored in the level scene. Without an entry the
// items appear around the world origin.
struct LootControllerData {
    Engine::Handle<Engine::GameObject> targetPosition;
    Engine::Handle<Engine::GameObject> spawnPosition;

    template <class V>
    void VisitFields(V& v) {
        v("targetPosition", targetPosition);
        v("spawnPosition", spawnPosition);
    }
};

}  // namespace Gameplay::Controllers
