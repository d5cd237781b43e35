/*
 * Times a level run and describes its result in one line of text. StartLevelRunClock stores the
 * start in a service of the application, and LevelRunSummary combines it with the engine's time
 * and the WaveController of the active scene. The summary only reads state, so it can be taken
 * during a run as well as after it.
 */
#include "Boot/LevelRunReport.h"

#include <cstdio>
#include <optional>

#include "Quoril/DataSave/PlayerProgressData.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "core/Application.h"
#include "core/Scene.h"
#include "core/SceneManager.h"

namespace {

// Set when the program starts, so a run that never starts the clock still reports its wall time.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

// Held by the application, so a clock one run starts never times the next.
struct LevelRunClock : Engine::Service {
    explicit LevelRunClock(Engine::Application&) {}
    // Empty until StartLevelRunClock is called, which the summary treats like a missing clock.
    std::optional<std::chrono::steady_clock::time_point> start;
};

const char* OutcomeName(Gameplay::Controllers::WaveController::Outcome outcome) {
    switch (outcome) {
        case Gameplay::Controllers::WaveController::Outcome::Won: return "won";
        case Gameplay::Controllers::WaveController::Outcome::Lost: return "lost";
        // Leaves the switch for the shared "unfinished" below.
        case Gameplay::Controllers::WaveController::Outcome::Playing: break;
    }
    return "unfinished";
}

}  // namespace

// Calling it again restarts the measurement from now.
void StartLevelRunClock(Engine::Application& app) {
    app.GetService<LevelRunClock>().start = std::chrono::steady_clock::now();
}

std::string LevelRunSummary(Engine::Application& app) {
    // May be null when no clock was started; the wall time then counts from programStart.
    const LevelRunClock* clock = app.FindService<LevelRunClock>();
    const auto from = clock && clock->start ? *clock->start : programStart;
    // Converts to seconds with a fraction, so 1500 ms prints as 1.50.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const Engine::TimeState& time = app.Time();
    // Built first because both results end with it; snprintf cuts text that would not fit.
    char tail[160];
    std::snprintf(tail, sizeof tail, "simulated %.2f s, frames %llu, wall %.2f s", time.time,
                  static_cast<unsigned long long>(time.frameCount), wall);

    auto* driver = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::WaveController>();
    // Without a WaveController, the scene's name stands in for the level's figures.
    if (!driver) return std::string("no level running (scene \"") + app.Scenes().ActiveScene().Name() + "\"), " + tail;
    char head[200];
    std::snprintf(head, sizeof head, "level %d: %s, waves %d/%d, enemies killed %d/%d, ", driver->LevelNumber(),
                  OutcomeName(driver->LevelOutcome()), driver->WavesSpawned(), driver->WaveCount(),
                  driver->EnemiesKilled(), driver->EnemiesSpawned());
    return std::string(head) + tail;
}
