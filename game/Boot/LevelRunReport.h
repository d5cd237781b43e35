#pragma once
#include <chrono>
#include <string>

namespace Engine {
class Application;
}

// The one-line account of a level played headless:
//   "level 0: won, waves 3/3, enemies killed 12/12, simulated 61.40 s, frames 3684, wall 0.52 s"
// Wall time counts from the application's last call of StartLevelRunClock, or from the program's start.
void StartLevelRunClock(Engine::Application& app);
std::string LevelRunSummary(Engine::Application& app);
