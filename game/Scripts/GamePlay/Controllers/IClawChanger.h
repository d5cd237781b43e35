#pragma once
#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "tasks/Task.h"

namespace Gameplay::Controllers {

// What the tool-change perk needs of the tool controller.
class IClawChanger {
public:
    virtual ~IClawChanger() = default;
    // Completes once the new tool is in play; to the current tool it does nothing.
    virtual Engine::Task<> ChangeClaw(ClawType clawType) = 0;
};

}  // namespace Gameplay::Controllers
