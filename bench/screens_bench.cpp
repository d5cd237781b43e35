// The level's UI: one frame of the whole HUD with the perk choice open (the UI's update, layout
// and paint), beside the same frame drawn without the UI document.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/PerkAction.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"
#include "render/Image.h"
#include "render/RenderService.h"
#include "render/SoftwareCanvas.h"
#include "render/TextCache.h"
#include "ui/UIDocument.h"
#include "ui/UIService.h"

#include "BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::Percentile;

// Level 0 booted headless, with three perk cards popped in (the game paused behind them).
struct OpenPerkScreen {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("clawdrop-bench-screens-" + std::to_string(::getpid()));
    Engine::Application app;
    Gameplay::UI::GameplayUIMediator* mediator = nullptr;
    Gameplay::SO::Bindings* hub = nullptr;

    OpenPerkScreen() {
        Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
        std::filesystem::remove_all(folder);
        Engine::Random::Seed(1);
        GameBootOptions options;
        options.dataDir = folder.string();
        options.startLevel = 0;
        RegisterGame(app, options);
        for (int i = 0; i < 600 && !mediator; ++i) {
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            app.Step();
            Engine::Scene& scene = app.Scenes().ActiveScene();
            if (scene.Name() == "Gameplay" && scene.IsActivated())
                mediator = scene.FindComponent<Gameplay::UI::GameplayUIMediator>();
        }
        for (int i = 0; i < 30; ++i) app.Step();
        auto& records = app.GetService<Engine::ContentService>().Records();
        std::vector<Gameplay::SO::PerkAction*> perks;
        for (const char* id : {"Perk_Heal_20", "Perk_Armor_2", "Perk_Cooldown"})
            perks.push_back(records.Get<Gameplay::SO::PerkAction>(id).get());
        mediator->PerkView()->CreatePerks(perks);
        for (int i = 0; i < 40; ++i) app.Step();
        hub = &Engine::LifetimeScope::Root()->Resolver().Resolve<Gameplay::SO::Bindings>();
    }
    ~OpenPerkScreen() {
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        std::filesystem::remove_all(folder);
    }
};

// The UI's own share of a frame: the hub changes the coin and perk texts (as loot does), then
// the UI clock's step (animations, styles, layout) and the paint of every panel.
void BM_HudAndOpenPerkScreenUiFrame(benchmark::State& state) {
    OpenPerkScreen level;
    auto& ui = *Engine::UI::UIService::Find();
    Engine::Image target(540, 960);
    Engine::SoftwareCanvas canvas(target, &level.app.GetService<Engine::TextCache>());
    std::vector<double> update, paint;
    int coins = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        level.hub->UpdateCoinCount(++coins);
        level.hub->UpdatePerkProgress(static_cast<float>(coins % 10) / 10.f);
        ui.Tick(1.f / 60.f);
        const auto t1 = Clock::now();
        ui.Draw(canvas);
        const auto t2 = Clock::now();
        update.push_back(std::chrono::duration<double>(t1 - t0).count());
        paint.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::vector<double> total(update.size());
    for (size_t i = 0; i < total.size(); ++i) total[i] = update[i] + paint[i];
    state.counters["p50_update_layout_us"] = Percentile(update, 0.5) * 1e6;
    state.counters["p99_update_layout_us"] = Percentile(update, 0.99) * 1e6;
    state.counters["p50_paint_us"] = Percentile(paint, 0.5) * 1e6;
    state.counters["p99_paint_us"] = Percentile(paint, 0.99) * 1e6;
    state.counters["p50_ui_us"] = Percentile(total, 0.5) * 1e6;
    state.counters["p99_ui_us"] = Percentile(total, 0.99) * 1e6;
}
BENCHMARK(BM_HudAndOpenPerkScreenUiFrame)->Unit(benchmark::kMicrosecond);

// The whole drawn frame (the level's cameras and the UI), with the level's UI document on and
// with it switched off.
void BM_DrawnLevelFrame(benchmark::State& state) {
    const bool withUi = state.range(0) != 0;
    OpenPerkScreen level;
    level.mediator->gameObject().GetComponent<Engine::UI::UIDocument>()->SetEnabled(withUi);
    level.app.SetRenderWanted(true);
    level.app.Step();
    std::vector<double> frames;
    int coins = 0;
    for (auto _ : state) {
        level.hub->UpdateCoinCount(++coins);
        const auto t0 = Clock::now();
        level.app.Step();
        frames.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.SetLabel(withUi ? "HUD and perk screen" : "no UI");
    state.counters["p50_frame_us"] = Percentile(frames, 0.5) * 1e6;
    state.counters["p99_frame_us"] = Percentile(frames, 0.99) * 1e6;
}
BENCHMARK(BM_DrawnLevelFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
