#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "serialization/JsonSerializer.h"

namespace {

std::filesystem::path BenchFolder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("clawdrop-boot-bench-" + std::to_string(::getpid()));
    return folder;
}

// One boot from a fresh application to the first frame with "MainMenu" active. The save file
// and the content files are in place from the run before (a warm cache).
int BootToMainMenu() {
    Engine::Application app;
    GameBootOptions options;
    options.dataDir = BenchFolder().string();
    RegisterGame(app, options);
    int frames = 0;
    while (frames < 600) {
        app.Step();
        ++frames;
        Engine::Scene& active = app.Scenes().ActiveScene();
        if (active.Name() == "MainMenu" && active.IsActivated()) break;
        // The start waits for the save thread; give it the core instead of spinning.
        if (active.Name() == "Startup") Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
    }
    return frames;
}

void BM_BootToMainMenu(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    std::filesystem::create_directories(BenchFolder());
    BootToMainMenu();  // warms the save file and the file cache
    int frames = 0;
    for (auto _ : state) frames = BootToMainMenu();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["frames"] = frames;
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BootToMainMenu)->Unit(benchmark::kMillisecond);

// A mid-game save: snapshot, then a durable write (temporary file, fsync, rename, folder fsync).
void BM_SaveTypicalGameData(benchmark::State& state) {
    Quoril::DataSave::GameData data;
    auto& progress = data.PlayerProgressData();
    for (int level = 0; level < 5; ++level) progress.GetInfo(level).IsOpen = level < 3;
    progress.Level = 2;
    for (auto type : {Quoril::DataSave::UpgradeType::Attack, Quoril::DataSave::UpgradeType::Defence,
                      Quoril::DataSave::UpgradeType::Health})
        data.PlayerUpgradeData().GetUpgradeInfo(type).UpgradeLevel = 4;
    data.PlayerResourceData().CoinCount = 1234.5f;
    data.TutorialData().IsCompleted = true;
    data.TutorialData().Section = 2;
    const std::filesystem::path folder = BenchFolder() / "GameDatas";
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        std::string text = Engine::JsonSerializer::WriteText(data);
        Quoril::DataSave::SaveFileWriter::WriteNow(folder / "GameData.json", text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SaveTypicalGameData)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(BenchFolder(), ec);
    return 0;
}
