#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/FloatingTextBehaviour.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "bus/MessageBus.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "game/GameplayHarness.h"

namespace FightTest {

using Gameplay::Character::Enemy;
using Gameplay::Character::Player;
using Gameplay::SO::EnemyWaveType;

// What one test level holds: its waves and the run's stats, which stand in for the game's own in
// the shipped scopes, and what the test heard of the level's outcome.
struct World {
    Gameplay::Models::PlayerRuntimeData runtime;
    Gameplay::SO::WaveDataHolder waves;
    std::shared_ptr<Gameplay::SO::WaveData> level = std::make_shared<Gameplay::SO::WaveData>();
    // The running level's bus.
    Engine::MessageBus* bus = nullptr;
    int winsHeard = 0, lossesHeard = 0, asyncLossesHeard = 0;
    std::vector<std::string> outcomeOrder;
};

inline Gameplay::SO::WaveInfo Wave(std::vector<Gameplay::SO::WaveEnemyInfo> groups, bool mustClear = false) {
    Gameplay::SO::WaveInfo wave;
    wave.EnemyInfos = std::move(groups);
    wave.mustClear = mustClear;
    wave.waterLevelInfo.waterLevel = 0.5f;
    wave.waterLevelInfo.animTime = 2.f;
    return wave;
}

// The shipped level with the test's waves and run stats: the real player at its place, the
// enemies walking in from the level's spawn point, on the fixed 1/60 s clock with a seeded
// random source.
class Fight : public GameplayHarness {
protected:
    // Where the shipped level scene places the player and the enemies' spawn point.
    static constexpr float kPlayerX = -3.745f, kGroundY = -4.5f, kSpawnX = 6.f;
    // A level's last wave (a one-wave level's only one) waits for the level's banner first.
    static constexpr double kFirstSpawnWithin = 3.0;

    void SetUp() override {
        GameplayHarness::SetUp();
        PrepareLevel(0);
        Engine::Random::Seed(7);
        world.runtime.Damage = 1.f;
        world.runtime.Health = world.runtime.MaxHealth = world.runtime.CurrentHealth = 50.f;
        world.runtime.AttackTime = 0.5f;
        world.runtime.AttackRange = 3.4f;
        Gameplay::SO::LevelInfo info;
        info.WaveData.Assign("TestLevel", world.level);
        world.waves.Waves.push_back(info);
        ReplaceInRoot([this](Engine::ContainerBuilder& b) {
            b.RegisterInstance(world.waves);
            b.RegisterInstance(world.runtime);
        });
        // The boot gives the run its start-up stats; the level starts from the ones the test set.
        ReplaceInLevel([this](Engine::ContainerBuilder& b) {
            b.RegisterBuildCallback([this](Engine::IObjectResolver&) { RestoreStats(); });
        });
    }

    // Loads the level with these waves. By default the one wave's only enemy is far in the future,
    // so the player stands alone and the level is neither won nor lost meanwhile.
    void Load(std::vector<Gameplay::SO::WaveInfo> waves = {Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 1.0e5f}})}) {
        world.level->waves = std::move(waves);
        KeepStats();
        subscriptions.clear();
        if (!levelScope) {
            BootLevel(0);
        } else {
            ReopenLevel();
        }
        if (HasFatalFailure()) return;
        world.bus = &levelScope->Bus();
        Listen();
        player = scene->FindComponent<Player>();
        driver = scene->FindComponent<Gameplay::Controllers::WaveController>();
        pool = scene->FindComponent<Game::Reusable::ObjectPool>();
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

    World world;
    std::vector<Engine::Subscription> subscriptions;
    Player* player = nullptr;
    Gameplay::Controllers::WaveController* driver = nullptr;
    Game::Reusable::ObjectPool* pool = nullptr;

private:
    void Listen() {
        auto& outcome = world.bus->Broker<Gameplay::Messages::GameWinMessage>();
        subscriptions.push_back(outcome.Subscribe([this](const Gameplay::Messages::GameWinMessage&) {
            ++world.winsHeard;
            world.outcomeOrder.push_back("won");
        }));
        auto& loss = world.bus->Broker<Gameplay::Messages::GameFailMessage>();
        subscriptions.push_back(loss.Subscribe([this](const Gameplay::Messages::GameFailMessage&) {
            ++world.lossesHeard;
            world.outcomeOrder.push_back("lost");
        }));
        subscriptions.push_back(static_cast<Engine::IAsyncSubscriber<Gameplay::Messages::GameFailMessage>&>(loss).Subscribe(
            [this](const Gameplay::Messages::GameFailMessage&, Engine::CancellationToken) {
                ++world.asyncLossesHeard;
                world.outcomeOrder.push_back("lost (async)");
                return Engine::Task<>::Completed();
            }));
    }
    void KeepStats() {
        stats.Keep(world.runtime);
    }
    void RestoreStats() { stats.Restore(world.runtime); }
    KeptPlayerStats stats;
};

}  // namespace FightTest
