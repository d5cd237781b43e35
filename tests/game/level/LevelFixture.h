#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "Scripts/GamePlay/Controllers/BackgroundController.h"
#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/GamePlay/Controllers/LevelPlaySetup.h"
#include "Scripts/GamePlay/Controllers/LootController.h"
#include "Scripts/GamePlay/Controllers/VfxHelper.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "Scripts/GamePlay/UI/IGameplayUIMediator.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "Scripts/GamePlay/SO/LevelVisualData.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "ui/UIDocument.h"
#include "bus/MessageBus.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/Container.h"
#include "di/LifetimeScope.h"
#include "nav/NavAgent.h"
#include "render/Light2D.h"
#include "render/ShapeRenderer.h"
#include "tasks/Awaitables.h"

namespace LevelTest {

using Gameplay::Character::Enemy;
using Gameplay::Controllers::BackgroundController;
using Gameplay::Controllers::LootController;
using Gameplay::Controllers::VfxHelper;
using Gameplay::Controllers::WaveController;
using Gameplay::Messages::GameFailMessage;
using Gameplay::Messages::GameWinMessage;
using Gameplay::Messages::MovementMessage;
using Gameplay::SO::EnemyWaveType;
using Gameplay::SO::WaveEnemyInfo;
using Gameplay::SO::WaveInfo;

inline WaveInfo Wave(float water, float animTime, std::vector<WaveEnemyInfo> groups, bool mustClear) {
    WaveInfo w;
    w.waterLevelInfo.waterLevel = water;
    w.waterLevelInfo.animTime = animTime;
    w.EnemyInfos = std::move(groups);
    w.mustClear = mustClear;
    return w;
}

// The overlay the level's screens leave behind; a level test never leaves.
class FakeSplash : public GamePlay::ISplashMediator {
public:
    Engine::Task<void> SetSplash(bool) override { return Engine::Task<void>::Completed(); }
};

// Everything a level scene registers, owned by the test: the data, the bus and the setup the
// real scope registers from its scene.
struct LevelWorld {
    std::shared_ptr<Gameplay::SO::WaveData> waves = std::make_shared<Gameplay::SO::WaveData>();
    Gameplay::SO::WaveDataHolder waveDataHolder;
    Quoril::DataSave::GameData gameData;
    Gameplay::SO::Bindings bindings;
    Gameplay::SO::ItemHolder itemHolder;
    Engine::MessageBus bus;
    Gameplay::Controllers::LevelPlaySetup setup;
    Gameplay::Models::PlayerRuntimeData runtime;
    // A stand-in for the level's UI, as the loot controller reaches it.
    Gameplay::UI::IGameplayUIMediator* mediator = nullptr;
    // The level's real UI document and its mediator, with what their screens need.
    bool withUI = false;
    FakeSplash splash;
    std::shared_ptr<Gameplay::SO::LevelVisualData> levelVisualData = std::make_shared<Gameplay::SO::LevelVisualData>();
};

class LevelScope : public Engine::LifetimeScope {
public:
    LevelWorld* world = nullptr;

protected:
    template <class T>
    void Broker(Engine::ContainerBuilder& builder) {
        builder.RegisterInstance(world->bus.Broker<T>())
            .template As<Engine::IPublisher<T>>()
            .template As<Engine::ISubscriber<T>>()
            .template As<Engine::IAsyncPublisher<T>>()
            .template As<Engine::IAsyncSubscriber<T>>()
            .AsSelf();
    }
    void Configure(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(world->gameData);
        builder.RegisterInstance(world->gameData.PlayerProgressData());
        builder.RegisterInstance(world->gameData.PlayerResourceData());
        builder.RegisterInstance(world->waveDataHolder);
        builder.RegisterInstance(world->bindings);
        builder.RegisterInstance(world->itemHolder);
        builder.RegisterInstance(world->runtime);
        builder.Register<Gameplay::Models::PlayerStaticData>();
        Broker<MovementMessage>(builder);
        Broker<GameWinMessage>(builder);
        Broker<GameFailMessage>(builder);
        builder.RegisterComponentInHierarchy<Game::Reusable::ObjectPool>();
        if (world->mediator) builder.RegisterInstance(*world->mediator).As<Gameplay::UI::IGameplayUIMediator>();
        if (world->withUI) {
            builder.RegisterInstance(world->splash).As<GamePlay::ISplashMediator>();
            builder.Register<GamePlay::SceneLoader>();
            builder.RegisterInstance(world->levelVisualData);
            builder.RegisterInstance(world->gameData.SettingsData());
            builder.Register<Controllers::HapticControlller>();
            Gameplay::UI::GameplayUIMediator::Register(builder);
        }
        world->setup.Register(builder);
    }
};

// A level scene built in code on real content: the pool holds the real enemy and token
// templates, the driver, the background (one tiled section per level) and the light are there.
class LevelFixture : public ::testing::Test {
protected:
    static constexpr int kBackgrounds = 3;

    void SetUp() override {
        log.SetSilent(true);
        RegisterGameTypes();
        app.GetService<Engine::ContentService>().Configure({});
        Engine::Random::Seed(7);
        auto holder = app.GetService<Engine::ContentService>().Records().Get<Gameplay::SO::ItemHolder>("ItemHolder");
        world.itemHolder = *holder;
        Gameplay::SO::LevelInfo level;
        level.WaveData = Engine::RecordRef<Gameplay::SO::WaveData>("TestWaves", world.waves);
        level.PerkByXps.push_back({10, {}});
        world.waveDataHolder.Waves.push_back(level);
        auto& vfx = world.setup.vfxHelperData;
        world.runtime.Damage = 1.f;
        world.runtime.Health = world.runtime.MaxHealth = world.runtime.CurrentHealth = 50.f;
        world.runtime.AttackTime = 0.5f;
        world.runtime.AttackRange = 3.4f;
        vfx.coinPrefab = Engine::TemplateRef("fx/CoinToken");
        vfx.xpPrefab = Engine::TemplateRef("fx/XpToken");
        vfx.enemyDeathSmokeParticle = Engine::TemplateRef("fx/DeathSmoke");
        vfx.minRadius = 0.4f;
        vfx.maxRadius = 0.9f;
        vfx.jumpTimer = 0.5f;
        vfx.collectionTime = 0.6f;
        vfx.targetPosition = {3.f, 8.f, 0.f};
        vfx.xpTargetPosition = {-3.f, 8.f, 0.f};
    }

    // Builds and activates the scene; `configure` may change the pool's categories first.
    void Load(std::function<void(Game::Reusable::ObjectPool&)> configure = {}) {
        if (!registered) app.Scenes().RegisterBuiltInScene("Level", [this](Engine::Scene& scene) { Build(scene); });
        registered = true;
        configurePool = std::move(configure);
        app.Scenes().LoadScene("Level", Engine::SceneSource::BuiltIn);
        app.Step();
        scene = &app.Scenes().ActiveScene();
        ASSERT_EQ(scene->Name(), "Level");
        driver = scene->FindComponent<WaveController>();
        background = scene->FindComponent<BackgroundController>();
        scope = scene->FindComponent<LevelScope>();
        ASSERT_TRUE(driver && background && scope && scope->IsBuilt());
        if (withPlayer) {
            player = scope->Resolver().TryResolve<Gameplay::Character::Player>();
            ASSERT_TRUE(player);
        }
    }

    void Build(Engine::Scene& scene) {
        {
            auto* scopeObject = scene.CreateObject("Scope");
            scopeObject->AddComponent<LevelScope>().world = &world;
            auto& pool = scene.CreateObject("Pool")->AddComponent<Game::Reusable::ObjectPool>();
            for (const char* kind : {"enemies/Lvl1_Enemy_1", "enemies/Lvl1_Enemy_2", "enemies/Lvl1_Boss"})
                pool.enemyItems.push_back({Engine::TemplateRef(kind), 4, true});
            pool.particles.push_back({Engine::TemplateRef("fx/CoinToken"), 8, true});
            pool.particles.push_back({Engine::TemplateRef("fx/XpToken"), 8, true});
            pool.particles.push_back({Engine::TemplateRef("fx/DeathSmoke"), 2, true});
            if (configurePool) configurePool(pool);

            spawnPoint = scene.CreateObject("EnemySpawnPoint");
            spawnPoint->transform().SetPosition({5.f, -4.5f, 0.f});
            water = scene.CreateObject("Water");
            water->transform().SetLocalScale({1.f, 0.f, 1.f});
            area = scene.CreateObject("ItemArea");
            area->transform().SetPosition({0.f, 4.f, 0.f});
            world.setup.lootControllerData.targetPosition = area;
            if (withPlayer) {
                Engine::GameObject* place = scene.CreateObject("PlayerPlace");
                place->transform().SetPosition({0.f, -4.5f, 0.f});
                world.setup.playerTemplate = Engine::TemplateRef("characters/Player");
                world.setup.playerPlace = place;
            }

            light = &scene.CreateObject("GlobalLight")->AddComponent<Engine::Light2D>();
            auto& background = scene.CreateObject("Background")->AddComponent<BackgroundController>();
            background.globalLight = light;
            background.duration = 3.f;
            background.scrollSpeed = {0.5f, 0.f};
            for (int i = 0; i < kBackgrounds; ++i) {
                Engine::GameObject* model = scene.CreateObject("Section" + std::to_string(i));
                auto& sprite = scene.CreateObject("Lane", model)->AddComponent<Engine::ShapeRenderer>();
                sprite.drawMode = Engine::SpriteDrawMode::Tiled;
                sprite.size = {20.f, 10.f};
                background.backgrounds.push_back({model, &sprite});
            }

            if (world.withUI) {
                Engine::GameObject* ui = scene.CreateObject("GameplayUI");
                ui->AddComponent<Engine::UI::UIDocument>().source = "ui/Gameplay.xml";
                mediator = &ui->AddComponent<Gameplay::UI::GameplayUIMediator>();
                mediator->perkViewData.PerkAsset = "ui/PerkCard.xml";
            }
            scene.CreateObject("ItemController")->AddComponent<Gameplay::Controllers::ItemController>();
            auto& driver = scene.CreateObject("WaveController")->AddComponent<WaveController>();
            driver.enemySpawnPoint = spawnPoint;
            driver.waterObject = water;
        }
    }

    Engine::IObjectResolver& Resolver() { return scope->Resolver(); }
    double Now() { return app.Time().time; }
    // Steps until the predicate holds; false after maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            app.Step();
        }
        return done();
    }
    void RunSeconds(double seconds) {
        const double end = Now() + seconds;
        while (Now() < end - 1e-9) app.Step();
    }
    std::vector<Enemy*> Alive() const {
        std::vector<Enemy*> out;
        for (auto& h : driver->AliveEnemies())
            if (Enemy* e = h.Get()) out.push_back(e);
        return out;
    }
    // As a hit in the level would: the death's tasks belong to the level scene.
    void Kill(Enemy* enemy) {
        Engine::Application::OwnerScope owner(app, scene);
        enemy->GetDamage(1e6f, Engine::TemplateRef());
    }
    void KillAll() {
        for (Enemy* e : Alive()) Kill(e);
    }

    bool withPlayer = false;
    bool registered = false;
    std::function<void(Game::Reusable::ObjectPool&)> configurePool;
    Gameplay::Character::Player* player = nullptr;
    Engine::LogCapture log;
    // Outlives the application: the level's objects let go of its data as they are destroyed.
    LevelWorld world;
    Engine::Application app;
    Engine::Scene* scene = nullptr;
    WaveController* driver = nullptr;
    Gameplay::UI::GameplayUIMediator* mediator = nullptr;
    BackgroundController* background = nullptr;
    LevelScope* scope = nullptr;
    Engine::GameObject* spawnPoint = nullptr;
    Engine::GameObject* water = nullptr;
    Engine::GameObject* area = nullptr;
    Engine::Light2D* light = nullptr;
};

}  // namespace LevelTest
