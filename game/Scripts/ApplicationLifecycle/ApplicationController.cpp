/*
 * Builds the root container and runs the boot sequence. Configure checks the authored references,
 * then registers the message bus, two components made from templates, the game data and the
 * controllers. Start launches RunStart, which awaits the save file, fills in the starting stats
 * and then sets off the first scene load. A missing reference throws out of Configure, while a
 * failed scene load is kept in the boot settings.
 */
#include "Scripts/ApplicationLifecycle/ApplicationController.h"

#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/UIParticle/UIParticleManager.h"
#include "Scripts/ApplicationLifecycle/GameBootSettings.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "Scripts/GamePlay/Controllers/TutorialController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "Scripts/GamePlay/SO/PlayerStaticUpgradeData.h"
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "bus/GlobalMessagePipe.h"
#include "content/ContentService.h"
#include "core/Application.h"

namespace ApplicationLifecycle {

namespace {

// Stops a wrongly authored scene object while the container is being configured, with the field's
// name in the message, rather than at some later resolve.
void Require(bool present, const char* field) {
    if (!present)
        throw Engine::DependencyResolutionException(std::string("ApplicationController: the authored reference '") +
                                                    field + "' is missing");
}

// Holds the reference by value and looks up the content service when the returned function runs,
// so registering creates no object yet.
std::function<Engine::GameObject*()> FromTemplate(Engine::TemplateRef ref) {
    return [ref] { return Engine::Application::Current().GetService<Engine::ContentService>().Instantiate(ref); };
}

// The loader has logged a failure already; the boot settings keep it, so that a run whose
// first scene cannot open ends with an error instead of playing nothing.
Engine::Task<void> OpenFirstScene(Engine::Task<Engine::Scene*> load, GameBootSettings* settings) {
    // The caller forgets this task, so an exception that left it would reach nobody who could end
    // the run. Without settings the failure goes no further than the log.
    try {
        co_await load;
    } catch (const std::exception& e) {
        if (settings) settings->firstSceneFailure = e.what();
    }
}

}  // namespace

ApplicationController::ApplicationController() { SetRoot(true); }

void ApplicationController::Configure(Engine::ContainerBuilder& builder) {
    Require(loaderMediator.IsSet(), "loaderMediator");
    Require(gameDatabase.Get() != nullptr, "gameDatabase");
    Require(gameData.Get() != nullptr, "gameData");
    Require(uiParticleManager.IsSet(), "uiParticleManager");
    Require(bindings.Get() != nullptr, "bindings");
    Gameplay::SO::GameDatabase& database = *gameDatabase;
    Quoril::DataSave::GameData& data = *gameData;

    _bus = std::make_shared<Engine::MessageBus>();
    builder.RegisterInstance(_bus);
    // The pipe gets a raw pointer; _bus keeps the object behind it alive while this scope exists.
    builder.RegisterBuildCallback([bus = _bus](Engine::IObjectResolver&) { Engine::GlobalMessagePipe::SetProvider(bus.get()); });
    builder.Register<GamePlay::SceneLoader>(Engine::Lifetime::Scoped);
    // AsSelf keeps the component resolvable by its own class as well as through the interface.
    builder.RegisterComponentInNewPrefab<GamePlay::LoaderMediator>(FromTemplate(loaderMediator), true)
        .As<GamePlay::ISplashMediator>()
        .AsSelf();
    builder.RegisterComponentInNewPrefab<Quoril::UIParticle::UIParticleManager>(FromTemplate(uiParticleManager), true);
    builder.Register<Gameplay::Models::PlayerRuntimeData>();
    builder.Register<Gameplay::Models::PlayerStaticData>();
    builder.RegisterInstance(data);
    builder.RegisterInstance(database.waveData);
    builder.RegisterInstance(database.PlayerStaticUpgradeData());
    builder.RegisterInstance(std::make_shared<Gameplay::SO::LevelVisualData>(database.LevelVisualData()));
    builder.RegisterInstance(data.PlayerProgressData());
    builder.RegisterInstance(data.PlayerUpgradeData());
    builder.RegisterInstance(data.PlayerResourceData());
    builder.RegisterInstance(data.SettingsData());
    builder.RegisterInstance(data.TutorialData());
    builder.RegisterInstance(*bindings);
    builder.Register<Controllers::HapticControlller>();
    builder.Register<Gameplay::TutorialController>();
}

// The task is stored so that StartTask can report when the boot steps are done.
void ApplicationController::Start() { _start = RunStart(); }

Engine::Task<void> ApplicationController::RunStart() {
    Engine::Application& app = Engine::Application::Current();
    app.SetTargetFrameRate(60);
    app.SetVSyncCount(0);
    Engine::IObjectResolver& resolver = Resolver();
    auto& data = resolver.Resolve<Quoril::DataSave::GameData>();
    // Awaited before the progress data is touched, so that a start level written below lands on
    // top of the loaded save instead of being replaced by it.
    co_await Quoril::DataSave::GameDataSaveController::LoadGameData(data);

    std::string first = "MainMenu";
    auto* settings = app.FindService<GameBootSettings>();
    // The second test asks whether a level was given, not whether it is non-zero, so a start level
    // of 0 also skips the menu.
    if (settings && settings->startLevel) {
        data.PlayerProgressData().Level = *settings->startLevel;
        first = "Gameplay";
    }
    // The run's first stats; the main menu's upgrade screen replaces them when it is built, so
    // they are written before that scene can build.
    auto& runtime = resolver.Resolve<Gameplay::Models::PlayerRuntimeData>();
    runtime.Damage = 1.f;
    runtime.Health = 50.f;
    runtime.MaxHealth = 50.f;
    runtime.AttackTime = 0.5f;
    runtime.AttackRange = 3.4f;
    runtime.CurrentHealth = 50.f;
    if (first != "MainMenu") {
        // A level opened without the menu starts from the stats the menu would have given it.
        auto& betweenRuns = resolver.Resolve<Gameplay::Models::PlayerStaticData>();
        // betweenRuns has to be filled before runtime reads it; the other order would hand over
        // values without the player's upgrades.
        betweenRuns.SetFromUpgrades(resolver.Resolve<Gameplay::SO::PlayerStaticUpgradeData>(),
                                    resolver.Resolve<Quoril::DataSave::PlayerUpgradeData>());
        runtime.FromStaticData(betweenRuns);
    }
    auto& loader = resolver.Resolve<GamePlay::SceneLoader>();
    // Forgotten rather than awaited, so _start can complete while the scene is still loading, and
    // a failed load shows up in settings, not in _start.
    OpenFirstScene(loader.LoadRemotableSceneAsync(first), settings).Forget();
}

}  // namespace ApplicationLifecycle
