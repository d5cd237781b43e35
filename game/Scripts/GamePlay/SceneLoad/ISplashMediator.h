#pragma once
#include "tasks/Task.h"

namespace GamePlay {

// The loader overlay as the scene loader sees it.
class ISplashMediator {
public:
    virtual ~ISplashMediator() = default;
    // true shows the overlay, false hides it; completes when the show or hide wait has passed.
    virtual Engine::Task<void> SetSplash(bool status) = 0;
};

}  // namespace GamePlay
