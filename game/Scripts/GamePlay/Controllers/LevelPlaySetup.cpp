/*
 * Binds the reward, perk, background, merge and wave controllers into the level's container scope,
 * and sets up the player to be instantiated from its template. Components that already sit in the
 * scene are looked up in the hierarchy, while the helpers and the loot and perk controllers are
 * registered by type alone. Both player references are checked before the player's factory is
 * registered, so a missing one stops the setup with an exception that names the scope and the
 * field. The build callback then resolves the player, which is what runs the factory.
 */
#include "Scripts/GamePlay/Controllers/LevelPlaySetup.h"

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Controllers/BackgroundController.h"
#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/GamePlay/Controllers/LootController.h"
#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/Controllers/VfxHelper.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "di/Container.h"

namespace Gameplay::Controllers {

void LevelPlaySetup::Register(Engine::ContainerBuilder& builder) {
    builder.RegisterInstance(vfxHelperData);
    // LootController::Inject resolves this record to find the entry and the landing area of new
    // items.
    builder.RegisterInstance(lootControllerData);
    builder.Register<VfxHelper>();
    builder.Register<LootController>();
    builder.Register<GameplayTaskHolder>();
    builder.Register<PerkController>();
    builder.RegisterComponentInHierarchy<BackgroundController>();
    builder.RegisterComponentInHierarchy<ItemController>();
    // Every level has its player: the driver, the enemies and the perks all need it.
    if (!playerTemplate.IsSet())
        throw Engine::DependencyResolutionException(builder.ScopeName() +
                                                    ": the authored reference 'playerTemplate' is missing");
    if (!playerPlace.Get())
        throw Engine::DependencyResolutionException(builder.ScopeName() +
                                                    ": the authored reference 'playerPlace' is missing");
    // Copied into locals so that the factory holds its own values instead of this setup, since it
    // runs later, when the player is resolved.
    Engine::TemplateRef ref = playerTemplate;
    Engine::Handle<Engine::GameObject> place = playerPlace;
    builder.RegisterComponentInNewPrefab<Character::Player>([ref, place]() -> Engine::GameObject* {
        auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
        Engine::GameObject* player = content.Instantiate(ref, place.Get());
        return player;
    });
    builder.RegisterComponentInHierarchy<WaveController>();
    // The player exists before the first frame, whoever asks for it first.
    builder.RegisterBuildCallback([](Engine::IObjectResolver& resolver) { resolver.Resolve<Character::Player>(); });
}

}  // namespace Gameplay::Controllers
