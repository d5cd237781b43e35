#pragma once
#include "Scripts/GamePlay/Controllers/LootControllerData.h"
#include "Scripts/GamePlay/Controllers/VfxHelperData.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "serialization/TemplateRef.h"

namespace Engine {
class ContainerBuilder;
}

namespace Gameplay::Controllers {

// What the level scene authors for level play, and how the level's scope registers it: the two
// scene data records, the reward-effect helper, the loot and perk controllers with the perk
// screen's status, the background and the
// level driver from the scene, and the player made from its template at its place.
struct LevelPlaySetup {
    VfxHelperData vfxHelperData;
    LootControllerData lootControllerData;
    Engine::TemplateRef playerTemplate;
    Engine::Handle<Engine::GameObject> playerPlace;

    void Register(Engine::ContainerBuilder& builder);

    template <class V>
    void VisitFields(V& v) {
        v("vfxHelperData", vfxHelperData);
        v("lootControllerData", lootControllerData);
        v("playerTemplate", playerTemplate);
        v("playerPlace", playerPlace);
    }
};

}  // namespace Gameplay::Controllers
