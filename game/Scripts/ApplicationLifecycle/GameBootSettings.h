#pragma once
#include <optional>

#include "core/Application.h"

namespace ApplicationLifecycle {

// What the command line asked of the boot, kept by the application.
class GameBootSettings : public Engine::Service {
public:
    explicit GameBootSettings(Engine::Application&) {}
    // Go straight into this level (0-based) instead of the main menu.
    std::optional<int> startLevel;
};

}  // namespace ApplicationLifecycle
