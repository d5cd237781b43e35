#pragma once
#include <optional>
#include <string>

#include "core/Application.h"

namespace ApplicationLifecycle {

// What the command line asked of the boot, kept by the application.
class GameBootSettings : public Engine::Service {
public:
    explicit GameBootSettings(Engine::Application&) {}
    // Go straight into this level (0-based) instead of the main menu.
    std::optional<int> startLevel;
    // Why the boot's first scene (the main menu, or the start level) could not open; empty
    // while it has not failed. The program ends with it as an error.
    std::string firstSceneFailure;
};

}  // namespace ApplicationLifecycle
