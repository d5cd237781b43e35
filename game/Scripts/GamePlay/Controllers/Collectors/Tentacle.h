#pragma once
#include "Scripts/GamePlay/Controllers/Collectors/ClawBase.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleData.h"

namespace Gameplay::Controllers {
class HoleController;
class InputController;
}  // namespace Gameplay::Controllers

namespace Gameplay::Controllers::Collectors {

// The sticky tentacle. The level has no tentacle rig yet: this tool keeps the base's defaults,
// so every operation completes at once, and only the arm count it is asked for is recorded.
class Tentacle : public ClawBase {
public:
    Tentacle(TentacleData& tentacleData, HoleController* holeController, InputController* inputController)
        : _tentacleData(tentacleData), _holeController(holeController), _inputController(inputController) {
        SetClawType(Controllers::ClawType::Tentacle);
    }

    void Upgraded(int tentacleCount) { _targetTentacleCount = tentacleCount; }
    int TargetTentacleCount() const { return _targetTentacleCount; }

private:
    TentacleData& _tentacleData;
    HoleController* _holeController;
    InputController* _inputController;
    int _targetTentacleCount = 0;
};

}  // namespace Gameplay::Controllers::Collectors
