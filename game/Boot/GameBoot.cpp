#include "Boot/GameBoot.h"

#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/UI/UIElementTypes.h"
#include "Quoril/UIParticle/UIParticleManager.h"
#include "Quoril/UIParticle/UIParticleState.h"
#include "Scripts/ApplicationLifecycle/ApplicationController.h"
#include "Scripts/ApplicationLifecycle/GameBootSettings.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/GameStates/MainMenuState.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/GameRecords.h"
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"
#include "content/ComponentRegistry.h"
#include "content/ContentService.h"
#include "content/DataFolder.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Scene.h"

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
    std::filesystem::path dataDir = Engine::DataFolder::Resolve(options.dataDir);
    Engine::DataFolder::Set(dataDir);
    Quoril::DataSave::GameDataSaveController::SetPersistentDataPath(dataDir.string());

    auto& content = app.GetService<Engine::ContentService>();
    content.Configure({options.contentRoot, options.contentUrl, dataDir});
    app.GetService<ApplicationLifecycle::GameBootSettings>().startLevel = options.startLevel;

    app.Scenes().RegisterBuiltInScene("Startup", [&app](Engine::Scene& scene) {
        auto& service = app.GetService<Engine::ContentService>();
        Gameplay::SO::GameRecords::CheckContent(service.Records());
        service.BuildScene("Startup", scene);
    });
    if (!options.loadFirstScene) return nullptr;
    auto load = app.Scenes().LoadScene("Startup", Engine::SceneSource::BuiltIn);
    load->OnCompleted([op = load.get()] {
        if (!op->Succeeded()) Engine::Log::Error("Failed to load scene " + op->Key() + ": " + op->Error());
    });
    return load;
}
