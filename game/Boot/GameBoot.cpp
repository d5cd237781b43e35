/*
 * Connects the game to the engine: registers its types, points the data and content services at
 * their folders, and describes the built-in scenes. RegisterGame does this in order and may then
 * ask for the first scene. The scene builders it registers run later, when their scene is loaded,
 * and fetch content and settings from the application's services at that moment. The start level
 * travels the same way, stored in GameBootSettings and checked once the records are needed.
 */
#include "Boot/GameBoot.h"

#include <stdexcept>
#include <string>

#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/UI/UIElementTypes.h"
#include "Quoril/UIParticle/UIParticleManager.h"
#include "Quoril/UIParticle/UIParticleState.h"
#include "Scripts/ApplicationLifecycle/ApplicationController.h"
#include "Scripts/ApplicationLifecycle/GameBootSettings.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/GameStates/MainMenuState.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/GameDatabase.h"
#include "Scripts/GamePlay/SO/GameRecords.h"
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"
#include "content/ComponentRegistry.h"
#include "content/ContentService.h"
#include "content/DataFolder.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Scene.h"

namespace {

// A start level is one of the authored levels; the saved level may lie beyond them (the last
// one plays again), a level asked for by name may not.
void CheckStartLevel(const Engine::RecordDatabase& records, int level) {
    // Stays 0 when the records hold no GameDatabase, which reports that no level is authored.
    size_t count = 0;
    for (const auto& database : records.All<Gameplay::SO::GameDatabase>()) count = database->waveData.Waves.size();
    if (level >= 0 && static_cast<size_t>(level) < count) return;
    // Must come before the range message, where count - 1 would wrap round for 0. With 10 levels,
    // 9 passes and 10 gives "there are 10 levels, 0 to 9".
    if (count == 0) throw std::runtime_error("there is no level " + std::to_string(level) + ": no level is authored");
    throw std::runtime_error("there is no level " + std::to_string(level) + ": there are " + std::to_string(count) +
                             " levels, 0 to " + std::to_string(count - 1));
}

}  // namespace

// Mind the two namespaces that differ only in case: Gameplay holds the records, GamePlay the
// states and the loader.
void RegisterGameTypes() {
    Gameplay::SO::GameRecords::RegisterKinds();
    RegisterGameComponents();
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<ApplicationLifecycle::ApplicationController>("ApplicationController");
    ComponentRegistry::Register<GamePlay::MainMenuState>("MainMenuState");
    ComponentRegistry::Register<GamePlay::GameplayState>("GameplayState");
    ComponentRegistry::Register<GamePlay::LoaderMediator>("LoaderMediator");
    ComponentRegistry::Register<Game::Reusable::ObjectPool>("ObjectPool");
    ComponentRegistry::Register<Quoril::UIParticle::UIParticleManager>("UIParticleManager");
    ComponentRegistry::Register<UIParticleState>("UIParticleState");
    RegisterUIElementTypes();
}

std::shared_ptr<Engine::SceneLoadOperation> RegisterGame(Engine::Application& app, const GameBootOptions& options) {
    RegisterGameTypes();
    auto& dataFolder = app.GetService<Engine::DataFolder>();
    // The resolved path is stored back and also given to the content service below, so both work
    // on the same folder.
    std::filesystem::path dataDir = dataFolder.Resolve(options.dataDir);
    dataFolder.Set(dataDir);

    auto& content = app.GetService<Engine::ContentService>();
    content.Configure({options.contentRoot, options.contentUrl, dataDir});
    app.GetService<ApplicationLifecycle::GameBootSettings>().startLevel = options.startLevel;

    for (const char* name : {"Splash", "AssetLoader"})
        app.Scenes().RegisterBuiltInScene(name, [&app, name](Engine::Scene& scene) {
            app.GetService<Engine::ContentService>().BuildScene(name, scene);
        });
    app.Scenes().RegisterBuiltInScene("Startup", [&app](Engine::Scene& scene) {
        auto& service = app.GetService<Engine::ContentService>();
        // Both checks throw before anything is built, so faulty content or a bad start level fails
        // the load instead of leaving a partly built scene.
        Gameplay::SO::GameRecords::CheckContent(service.Records());
        // Tests whether a level was given, not its value, so level 0 is checked too.
        if (auto level = app.GetService<ApplicationLifecycle::GameBootSettings>().startLevel)
            CheckStartLevel(service.Records(), *level);
        service.BuildScene("Startup", scene);
    });
    // The caller then has to load FirstScene itself.
    if (!options.loadFirstScene) return nullptr;
    auto load = app.Scenes().LoadScene(FirstScene(options), Engine::SceneSource::BuiltIn);
    // Captures a plain pointer: a shared_ptr kept in the operation's own callback would make the
    // operation keep itself alive.
    load->OnCompleted([op = load.get()] {
        if (!op->Succeeded()) Engine::Log::Error("Failed to load scene " + op->Key() + ": " + op->Error());
    });
    return load;
}

// The names must match those registered in RegisterGame.
const char* FirstScene(const GameBootOptions& options) { return options.throughSplash ? "Splash" : "Startup"; }

const std::string& BootFailure(Engine::Application& app) {
    return app.GetService<ApplicationLifecycle::GameBootSettings>().firstSceneFailure;
}
