#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/PlayerProgressData.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Controllers/VfxHelper.h"
#include "Scripts/GamePlay/Controllers/VfxHelperData.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/FloatingTextBehaviour.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "bus/MessageBus.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"

namespace FightTest {

using Gameplay::Character::Enemy;
using Gameplay::Character::Player;
using Gameplay::SO::EnemyWaveType;

// What one test level holds: its waves and the run's stats. The scope below registers them the
// way the level's own scope does, around the real player template, pool and level driver.
struct World {
    Quoril::DataSave::GameData gameData;
    Gameplay::Models::PlayerRuntimeData runtime;
    Quoril::DataSave::PlayerProgressData progress;
    Gameplay::SO::WaveDataHolder waves;
    std::shared_ptr<Gameplay::SO::WaveData> level = std::make_shared<Gameplay::SO::WaveData>();
    Gameplay::SO::Bindings bindings;
    Gameplay::Controllers::VfxHelperData vfxData;
    Engine::MessageBus bus;
    int winsHeard = 0, lossesHeard = 0, asyncLossesHeard = 0;
    std::vector<std::string> outcomeOrder;
};

class FightScope : public Engine::LifetimeScope {
public:
    World* world = nullptr;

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
        auto& records = Engine::Application::Current().GetService<Engine::ContentService>().Records();
        builder.RegisterInstance(world->gameData);
        builder.RegisterInstance(world->runtime);
        builder.Register<Gameplay::Models::PlayerStaticData>();
        builder.RegisterInstance(world->progress);
        builder.RegisterInstance(world->waves);
        builder.RegisterInstance(world->bindings);
        builder.RegisterInstance(*records.Get<Gameplay::SO::ItemHolder>("ItemHolder"));
        builder.RegisterInstance(world->vfxData);
        builder.Register<Gameplay::Controllers::VfxHelper>();
        Broker<Gameplay::Messages::MovementMessage>(builder);
        Broker<Gameplay::Messages::GameWinMessage>(builder);
        Broker<Gameplay::Messages::GameFailMessage>(builder);
        builder.RegisterComponentInHierarchy<Game::Reusable::ObjectPool>();
        builder.RegisterComponentInHierarchy<Player>();
        builder.RegisterComponentInHierarchy<Gameplay::Controllers::WaveController>();
    }
};

inline Gameplay::SO::WaveInfo Wave(std::vector<Gameplay::SO::WaveEnemyInfo> groups, bool mustClear = false) {
    Gameplay::SO::WaveInfo wave;
    wave.EnemyInfos = std::move(groups);
    wave.mustClear = mustClear;
    wave.waterLevelInfo.waterLevel = 0.5f;
    wave.waterLevelInfo.animTime = 2.f;
    return wave;
}

// A level scene built from the real templates: the player at (-0.3, -4.5) as in "Gameplay", the
// enemies walking in from (6, -4.5), on the fixed 1/60 s clock with a seeded random source.
class Fight : public ::testing::Test {
protected:
    static constexpr float kPlayerX = -0.3f, kGroundY = -4.5f, kSpawnX = 6.f;

    void SetUp() override {
        RegisterGameTypes();
        Engine::Random::Seed(7);
        app.GetService<Engine::ContentService>().Configure({});
        world.runtime.Damage = 1.f;
        world.runtime.Health = world.runtime.MaxHealth = world.runtime.CurrentHealth = 50.f;
        world.runtime.AttackTime = 0.5f;
        world.runtime.AttackRange = 3.4f;
        world.vfxData.enemyDeathSmokeParticle = Engine::TemplateRef("fx/DeathSmoke");
        world.vfxData.coinPrefab = Engine::TemplateRef("fx/CoinToken");
        world.vfxData.xpPrefab = Engine::TemplateRef("fx/XpToken");
        Gameplay::SO::LevelInfo info;
        info.WaveData.Assign("TestLevel", world.level);
        world.waves.Waves.push_back(info);
        subscriptions.push_back(world.bus.Broker<Gameplay::Messages::GameWinMessage>().Subscribe(
            [this](const Gameplay::Messages::GameWinMessage&) {
                ++world.winsHeard;
                world.outcomeOrder.push_back("won");
            }));
        subscriptions.push_back(world.bus.Broker<Gameplay::Messages::GameFailMessage>().Subscribe(
            [this](const Gameplay::Messages::GameFailMessage&) {
                ++world.lossesHeard;
                world.outcomeOrder.push_back("lost");
            }));
        subscriptions.push_back(
            static_cast<Engine::IAsyncSubscriber<Gameplay::Messages::GameFailMessage>&>(
                world.bus.Broker<Gameplay::Messages::GameFailMessage>())
                .Subscribe([this](const Gameplay::Messages::GameFailMessage&, Engine::CancellationToken) {
                    ++world.asyncLossesHeard;
                    world.outcomeOrder.push_back("lost (async)");
                    return Engine::Task<>::Completed();
                }));
    }

    // Loads the level with these waves. By default the one wave's only enemy is far in the future,
    // so the player stands alone and the level is neither won nor lost meanwhile.
    void Load(std::vector<Gameplay::SO::WaveInfo> waves = {Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 1.0e5f}})}) {
        world.level->waves = std::move(waves);
        app.Scenes().RegisterBuiltInScene("Fight", [this](Engine::Scene& scene) {
            auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
            Engine::GameObject* scopeObject = scene.CreateObject("Scope");
            scopeObject->AddComponent<FightScope>().world = &world;

            Engine::GameObject* poolObject = scene.CreateObject("ObjectPool");
            auto& pool = poolObject->AddComponent<Game::Reusable::ObjectPool>();
            auto category = [](const char* id, int n) {
                return Game::Reusable::ParticleObjectPoolItem{Engine::TemplateRef(id), n, true};
            };
            for (const char* id : {"enemies/Lvl1_Enemy_1", "enemies/Lvl1_Enemy_2", "enemies/Lvl1_Boss",
                                   "enemies/Lvl2_Enemy_1", "enemies/Lvl2_Enemy_2", "enemies/Lvl2_Boss"})
                pool.enemyItems.push_back(category(id, 2));
            pool.floatingTextsItems = {category("texts/DamageText", 4), category("texts/DefenceText", 2)};
            pool.throwObjects = {category("weapons/EnemySpit", 2), category("weapons/EnemyBolt", 2),
                                 category("weapons/BossOrb", 2)};
            pool.particles = {category("fx/DeathSmoke", 2), category("fx/Hit", 2)};

            Engine::GameObject* player = content.InstantiateInScene("characters/Player", scene);
            player->transform().SetPosition({kPlayerX, kGroundY, 0.f});

            Engine::GameObject* spawn = scene.CreateObject("EnemySpawnPoint");
            spawn->transform().SetPosition({kSpawnX, kGroundY, 0.f});
            Engine::GameObject* driver = scene.CreateObject("WaveController");
            driver->AddComponent<Gameplay::Controllers::WaveController>().enemySpawnPoint = spawn;
        });
        auto load = app.Scenes().LoadScene("Fight", Engine::SceneSource::BuiltIn);
        for (int i = 0; i < 10 && !load->IsDone(); ++i) app.Step();
        ASSERT_TRUE(load->Succeeded()) << load->Error();
        Engine::Scene& scene = app.Scenes().ActiveScene();
        player = scene.FindComponent<Player>();
        driver = scene.FindComponent<Gameplay::Controllers::WaveController>();
        pool = scene.FindComponent<Game::Reusable::ObjectPool>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(driver, nullptr);
    }

    void RunSeconds(double seconds) {
        const double until = app.Time().time + seconds;
        while (app.Time().time < until - 1e-6) app.Step();
    }
    // Steps until the condition holds (true) or the time is up (false).
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds) {
        const double until = app.Time().time + maxSeconds;
        while (!condition()) {
            if (app.Time().time >= until) return false;
            app.Step();
        }
        return true;
    }
    double Now() { return app.Time().time; }

    std::vector<Enemy*> ActiveEnemies() {
        std::vector<Enemy*> out;
        for (Enemy* e : app.Scenes().ActiveScene().FindComponents<Enemy>(false)) out.push_back(e);
        return out;
    }
    // The texts of the floating numbers on screen now.
    std::vector<std::string> FloatingTexts() {
        std::vector<std::string> out;
        for (auto* t : app.Scenes().ActiveScene().FindComponents<FloatingTextBehaviour>(false)) out.push_back(t->Text());
        return out;
    }

    // The run's data outlives the level, as the root scope's does.
    World world;
    Engine::Application app;
    Engine::LogCapture log;
    std::vector<Engine::Subscription> subscriptions;
    Player* player = nullptr;
    Gameplay::Controllers::WaveController* driver = nullptr;
    Game::Reusable::ObjectPool* pool = nullptr;
};

}  // namespace FightTest
