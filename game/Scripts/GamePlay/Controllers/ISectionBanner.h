#pragma once
#include "tasks/Task.h"

namespace Gameplay::Controllers {

// The banner the level driver shows before the boss wave. The in-game UI answers to it; a level
// without that UI plays straight on.
class ISectionBanner {
public:
    virtual ~ISectionBanner() = default;
    // Completes when the banner is hidden again.
    virtual Engine::Task<> Open(int section) = 0;
};

}  // namespace Gameplay::Controllers
