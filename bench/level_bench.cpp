#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Boot/LevelRunReport.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"

#include "BenchSupport.h"
#include "PerkPick.h"

// Every allocation of the process, on any thread, is counted while a benchmark asks.
namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<uint64_t> g_allocations{0};
void* CountedAllocation(std::size_t size) {
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kLevels = 5;
constexpr double kLongestLevel = 900.0;  // simulated seconds

std::filesystem::path BenchFolder(int level) {
    return std::filesystem::temp_directory_path() /
           ("clawdrop-level-bench-" + std::to_string(::getpid()) + "-" + std::to_string(level));
}

struct LevelRun {
    std::string summary;
    double simulated = 0.0;
    double wall = 0.0;
    double cpu = 0.0;  // every thread of the process
    double levelStart = 0.0;
    double levelWall = 0.0;
    std::vector<double> frameSeconds;  // the level's frames only
};

// On a loaded machine the wall clock also counts time spent waiting for a core; the CPU time does not.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One whole level, booted straight into "Gameplay" as `clawdrop --headless --level N` does, and
// stepped until it is won or lost (or the longest level's time has passed).
LevelRun PlayLevel(int level) {
    std::filesystem::remove_all(BenchFolder(level));
    Engine::Application app;
    Engine::Random::Seed(1);
    GameBootOptions options;
    options.dataDir = BenchFolder(level).string();
    options.startLevel = level;
    StartLevelRunClock(app);
    RegisterGame(app, options);
    LevelRun run;
    run.frameSeconds.reserve(60 * 300);
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = ProcessCpuSeconds();
    double doneAt = -1.0;
    Engine::Scene* driverScene = nullptr;
    Gameplay::Controllers::WaveController* driver = nullptr;
    Gameplay::UI::GameplayUIMediator* mediator = nullptr;
    // A perk offer pauses the game until a pick, so the clock alone would not end the run.
    uint64_t frame = 0;
    while (app.Time().time < kLongestLevel && frame++ < 60 * 60 * 20) {
        const auto t0 = std::chrono::steady_clock::now();
        app.Step();
        const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Engine::Scene& active = app.Scenes().ActiveScene();
        // The level's own frames: from the first frame the level scene is running.
        if (active.Name() == "Gameplay" && active.IsActivated()) {
            if (run.frameSeconds.empty()) run.levelStart = app.Time().time;
            run.frameSeconds.push_back(cost);
            run.levelWall += cost;
        }
        if (active.Name() == "Startup") Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        // Searching ~1,800 objects every frame would be most of what this measures: look until found.
        if (&active != driverScene || !driver) {
            driverScene = &active;
            driver = active.FindComponent<Gameplay::Controllers::WaveController>();
            mediator = active.FindComponent<Gameplay::UI::GameplayUIMediator>();
        }
        if (frame % 10 == 0) bench::PickOfferedPerk(app, mediator);
        if (doneAt < 0 && driver && driver->LevelOutcome() != Gameplay::Controllers::WaveController::Outcome::Playing)
            doneAt = app.Time().time;
        // A second more after the outcome lets the last messages and tokens settle.
        if (doneAt >= 0 && app.Time().time >= doneAt + 1.0) break;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.cpu = ProcessCpuSeconds() - cpuBegin;
    run.simulated = app.Time().time;
    run.summary = LevelRunSummary(app);
    Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
    return run;
}

using bench::Percentile;

void BM_WholeLevelHeadless(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    LevelRun last;
    std::vector<double> frames;
    double simulated = 0.0, wall = 0.0, cpu = 0.0, levelSimulated = 0.0, levelWall = 0.0;
    for (auto _ : state) {
        last = PlayLevel(level);
        simulated += last.simulated;
        wall += last.wall;
        cpu += last.cpu;
        levelSimulated += last.simulated - last.levelStart;
        levelWall += last.levelWall;
        frames.insert(frames.end(), last.frameSeconds.begin(), last.frameSeconds.end());
    }
    // Boot included, and the level's frames alone (the frame cost figures are the level's).
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0.0;
    state.counters["sim_s_per_cpu_s"] = cpu > 0 ? simulated / cpu : 0.0;
    state.counters["level_sim_s_per_wall_s"] = levelWall > 0 ? levelSimulated / levelWall : 0.0;
    state.counters["p99_frame_us"] = Percentile(frames, 0.99) * 1e6;
    state.counters["p50_frame_us"] = Percentile(frames, 0.50) * 1e6;
    state.counters["frames"] = static_cast<double>(last.frameSeconds.size());
    state.SetLabel(last.summary);
    std::filesystem::remove_all(BenchFolder(level));
}
BENCHMARK(BM_WholeLevelHeadless)->DenseRange(0, kLevels - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Level 0's frames after its first twenty seconds (the hero fighting, the pile at rest, no touch):
// how many allocations each one makes (the goal is none).
void BM_SteadyLevelFrameAllocations(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    std::filesystem::remove_all(BenchFolder(0));
    std::vector<double> counts;
    {
        Engine::Application app;
        Engine::Random::Seed(1);
        GameBootOptions options;
        options.dataDir = BenchFolder(0).string();
        options.startLevel = 0;
        StartLevelRunClock(app);
        RegisterGame(app, options);
        Gameplay::UI::GameplayUIMediator* mediator = nullptr;
        for (uint64_t frame = 1; app.Time().unscaledTime < 20.0 || !mediator; ++frame) {
            app.Step();
            if (!mediator && app.Scenes().ActiveScene().Name() == "Gameplay")
                mediator = app.Scenes().ActiveScene().FindComponent<Gameplay::UI::GameplayUIMediator>();
            if (frame % 10 == 0) bench::PickOfferedPerk(app, mediator);
        }
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        for (auto _ : state) {
            g_allocations = 0;
            g_countAllocations = true;
            app.Step();
            g_countAllocations = false;
            counts.push_back(static_cast<double>(g_allocations.load()));
        }
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
    }
    double total = 0.0;
    for (double c : counts) total += c;
    state.counters["allocs_p50"] = Percentile(counts, 0.5);
    state.counters["allocs_p90"] = Percentile(counts, 0.9);
    state.counters["allocs_mean"] = counts.empty() ? 0.0 : total / static_cast<double>(counts.size());
    state.counters["frames_without_allocs"] =
        static_cast<double>(std::count(counts.begin(), counts.end(), 0.0));
    std::filesystem::remove_all(BenchFolder(0));
}
BENCHMARK(BM_SteadyLevelFrameAllocations)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
