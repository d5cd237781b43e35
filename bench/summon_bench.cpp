// A level frame with every summon in play at once (three elephant tanks shelling, a lobster in the
// hand, a snake throwing knives, a row of pig minions), beside the same level's frames just before
// they were cast. Booted as `clawdrop --headless --level 0` is, on the fixed clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/Behaviours/Allies/ElephantTank.h"
#include "Scripts/GamePlay/Behaviours/Allies/LobsterWeapon.h"
#include "Scripts/GamePlay/Behaviours/Allies/SnakeBehaviour.h"
#include "Scripts/GamePlay/Behaviours/Weapons/PigMinion.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"

#include "BenchSupport.h"
#include "PerkPick.h"

namespace {

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("clawdrop-summon-bench-" + std::to_string(::getpid()));
}

template <class T>
size_t ActiveCount(Engine::Scene& scene) {
    return scene.FindComponents<T>(false).size();
}

struct Measured {
    bench::FrameStats before, all;
    bool reached = false;
};

Measured Run() {
    Measured m;
    std::filesystem::remove_all(BenchFolder());
    Engine::Application app;
    Engine::Random::Seed(1);
    GameBootOptions options;
    options.dataDir = BenchFolder().string();
    options.startLevel = 0;
    RegisterGame(app, options);
    Gameplay::UI::GameplayUIMediator* mediator = nullptr;
    uint64_t frame = 0;
    // A perk offer pauses the level until a pick: the cards are answered between the timed steps.
    auto step = [&app, &mediator, &frame]() {
        if (++frame % 10 == 0) bench::PickOfferedPerk(app, mediator);
        const auto t0 = std::chrono::steady_clock::now();
        app.Step();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    Gameplay::Character::Player* player = nullptr;
    for (int i = 0; i < 60 * 30 && !(player && player->TargetEnemy()); ++i) {
        step();
        Engine::Scene& scene = app.Scenes().ActiveScene();
        if (scene.Name() == "Gameplay" && scene.IsActivated() && !player) {
            player = scene.FindComponent<Gameplay::Character::Player>();
            mediator = scene.FindComponent<Gameplay::UI::GameplayUIMediator>();
            // Enemies that outlast the barrage, so every ally keeps finding one to fight.
            for (Gameplay::Character::Enemy* enemy : scene.FindComponents<Gameplay::Character::Enemy>(true))
                enemy->baseHealth = 1.0e5f;
        }
    }
    if (!player || !player->TargetEnemy()) return m;
    for (int i = 0; i < 120; ++i) m.before.us.push_back(step());

    auto& records = app.GetService<Engine::ContentService>().Records();
    // The lobster holds the queue for its whole life, so it goes last; the pigs' row just before it.
    for (const char* id : {"Action_Elephant", "Action_Elephant", "Action_Elephant", "Action_Snake", "Action_Pig_1",
                           "Action_Lobster"})
        player->CollectItemAction(records.Get<Gameplay::SO::ItemAction>(id).get());
    Engine::Scene& scene = app.Scenes().ActiveScene();
    for (int i = 0; i < 60 * 10; ++i) {
        const double us = step();
        const bool all = ActiveCount<Gameplay::Behaviours::ElephantTank>(scene) >= 3 &&
                         ActiveCount<Gameplay::Behaviours::LobsterWeapon>(scene) >= 1 &&
                         ActiveCount<Gameplay::Behaviours::SnakeBehaviour>(scene) >= 1 &&
                         ActiveCount<Gameplay::Behaviours::PigMinion>(scene) >= 1;
        if (all) {
            m.reached = true;
            m.all.us.push_back(us);
        } else if (m.reached) {
            break;
        }
    }
    Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
    return m;
}

void BM_FrameWithEverySummonActive(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    bench::FrameStats before, all;
    for (auto _ : state) {
        Measured m = Run();
        if (!m.reached) {
            state.SkipWithError("the summons never were all in play at once");
            break;
        }
        before.us.insert(before.us.end(), m.before.us.begin(), m.before.us.end());
        all.us.insert(all.us.end(), m.all.us.begin(), m.all.us.end());
    }
    state.counters["all_frames"] = static_cast<double>(all.us.size());
    state.counters["all_p50_us"] = all.Percentile(0.5);
    state.counters["all_p99_us"] = all.Percentile(0.99);
    state.counters["before_p50_us"] = before.Percentile(0.5);
    state.counters["before_p99_us"] = before.Percentile(0.99);
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_FrameWithEverySummonActive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
