#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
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
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "bus/MessageBus.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/Container.h"
#include "game/GameplayHarness.h"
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

// What the test's level plays with, standing in for the game's own registrations in the
// shipped scopes: the waves, the save data, the hub, the catalogue, the level's bus, the reward
// and loot data and the run's stats.
struct LevelWorld {
    std::shared_ptr<Gameplay::SO::WaveData> waves = std::make_shared<Gameplay::SO::WaveData>();
    Gameplay::SO::WaveDataHolder waveDataHolder;
    Quoril::DataSave::GameData gameData;
    Gameplay::SO::Bindings bindings;
    Gameplay::SO::ItemHolder itemHolder;
    Engine::MessageBus bus;
    Gameplay::Controllers::LevelPlaySetup setup;
    Gameplay::Models::PlayerRuntimeData runtime;
    // Stands in for the level's UI where the loot controller reaches it; the shipped UI otherwise.
    Gameplay::UI::IGameplayUIMediator* mediator = nullptr;
};

// The shipped level scene under the shipped scopes, reshaped as the level tests measure it: the
// pool holds the real enemy and token templates in known amounts, the enemies come in at x 5,
// the background's sections are plain 20 x 10 tiled sprites, and the player stands out of every
// enemy's reach unless the test wants it in the fight.
class LevelFixture : public GameplayHarness {
protected:
    // The sections the shipped background authors.
    static constexpr int kBackgrounds = 5;

    void SetUp() override {
        GameplayHarness::SetUp();
        PrepareLevel(0);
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

        ReplaceInRoot([this](Engine::ContainerBuilder& b) {
            b.RegisterInstance(world.waveDataHolder);
            b.RegisterInstance(world.runtime);
            b.RegisterInstance(world.gameData);
            b.RegisterInstance(world.gameData.PlayerProgressData());
            b.RegisterInstance(world.gameData.PlayerResourceData());
            b.RegisterInstance(world.bindings);
        });
        ReplaceInLevel([this](Engine::ContainerBuilder& b) {
            Reshape(*b.GetScene());
            b.RegisterInstance(world.itemHolder);
            b.RegisterInstance(world.setup.vfxHelperData);
            b.RegisterInstance(world.setup.lootControllerData);
            Broker<MovementMessage>(b);
            Broker<GameWinMessage>(b);
            Broker<GameFailMessage>(b);
            if (world.mediator) b.RegisterInstance(*world.mediator).As<Gameplay::UI::IGameplayUIMediator>();
        });
    }

    // Opens the level (again, for a test that plays several) and stops at its first frame;
    // `configure` may change the pool's categories first.
    void Load(std::function<void(Game::Reusable::ObjectPool&)> configure = {}) {
        configurePool = std::move(configure);
        KeepStats();
        if (!levelScope) {
            OpenLevel(0);
        } else {
            ReopenLevel();
        }
        if (HasFatalFailure()) return;
        driver = scene->FindComponent<WaveController>();
        background = scene->FindComponent<BackgroundController>();
        mediator = scene->FindComponent<Gameplay::UI::GameplayUIMediator>();
        player = scene->FindComponent<Gameplay::Character::Player>();
        ASSERT_TRUE(driver && background && mediator && player);
    }

    Engine::IObjectResolver& Resolver() { return Level(); }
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
    std::function<void(Game::Reusable::ObjectPool&)> configurePool;
    Gameplay::Character::Player* player = nullptr;
    LevelWorld world;
    WaveController* driver = nullptr;
    Gameplay::UI::GameplayUIMediator* mediator = nullptr;
    BackgroundController* background = nullptr;
    Engine::GameObject* spawnPoint = nullptr;
    Engine::GameObject* water = nullptr;
    Engine::GameObject* area = nullptr;
    Engine::Light2D* light = nullptr;

private:
    template <class T>
    void Broker(Engine::ContainerBuilder& builder) {
        builder.RegisterInstance(world.bus.Broker<T>())
            .template As<Engine::IPublisher<T>>()
            .template As<Engine::ISubscriber<T>>()
            .template As<Engine::IAsyncPublisher<T>>()
            .template As<Engine::IAsyncSubscriber<T>>()
            .AsSelf();
    }
    static Engine::GameObject* Named(Engine::Scene& scene, const char* name) {
        Engine::GameObject* found = scene.FindObject(name);
        EXPECT_NE(found, nullptr) << "the shipped level scene has no '" << name << "'";
        return found;
    }
    // Runs as the level's scope registers, before any of the scene's components is injected.
    void Reshape(Engine::Scene& s) {
        // The boot starts level 0 and gives the run its start-up stats; the test's stand.
        world.gameData.PlayerProgressData().Level = keptLevel;
        RestoreStats();

        auto& pool = *s.FindComponent<Game::Reusable::ObjectPool>(true);
        pool.itemsToPool.clear();
        pool.throwObjects.clear();
        pool.lobsterItems.clear();
        pool.enemyItems.clear();
        for (const char* kind : {"enemies/Lvl1_Enemy_1", "enemies/Lvl1_Enemy_2", "enemies/Lvl1_Boss"})
            pool.enemyItems.push_back({Engine::TemplateRef(kind), 4, true});
        pool.particles = {{Engine::TemplateRef("fx/CoinToken"), 8, true},
                          {Engine::TemplateRef("fx/XpToken"), 8, true},
                          {Engine::TemplateRef("fx/DeathSmoke"), 2, true}};
        if (configurePool) configurePool(pool);

        spawnPoint = Named(s, "EnemySpawnPoint");
        spawnPoint->transform().SetPosition({5.f, -4.5f, 0.f});
        water = Named(s, "Water");
        area = Named(s, "ItemArea");
        area->transform().SetPosition({0.f, 4.f, 0.f});
        world.setup.lootControllerData.targetPosition = area;
        Engine::GameObject* place = Named(s, "PlayerPlace");
        place->transform().SetPosition({withPlayer ? 0.f : -1000.f, -4.5f, 0.f});

        auto& bg = *s.FindComponent<BackgroundController>(true);
        light = bg.globalLight.Get();
        bg.duration = 3.f;
        bg.scrollSpeed = {0.5f, 0.f};
        bg.easeCurve = Engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        for (auto& section : bg.backgrounds) {
            section.tiledSprite->drawMode = Engine::SpriteDrawMode::Tiled;
            section.tiledSprite->size = {20.f, 10.f};
        }
    }
    void KeepStats() {
        stats.Keep(world.runtime);
        keptLevel = world.gameData.PlayerProgressData().Level;
    }
    void RestoreStats() { stats.Restore(world.runtime); }
    KeptPlayerStats stats;
    int keptLevel = 0;
};

}  // namespace LevelTest
