#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Controllers/Collectors/ClawBase.h"
#include "Scripts/GamePlay/Controllers/Collectors/ClawData.h"
#include "core/Object.h"

namespace Engine {
class Rigidbody2D;
}

namespace Gameplay::Controllers {
class HoleController;
class InputController;
}  // namespace Gameplay::Controllers

namespace Gameplay::Controllers::Collectors {

// The physics claw: a carriage moved by position moves along the rail, a head on a motorised
// vertical slider below it, a chain, a middle body and two fingers on motorised hinges. A catch
// lowers the head until it stops, closes the fingers, lifts, carries the load to the drop point
// (only ever towards lower x), opens, starts the hole and parks above its working height.
//
// Every motion that waits for the physics to arrive somewhere gives up, with a warning, after
// several times its expected length, so no stalled part can hold the catch cycle for the level.
class Claw : public ClawBase {
public:
    Claw(ClawData& clawData, HoleController* holeController, InputController* inputController);

    Engine::Task<> Catch(Engine::CancellationToken token) override;
    void Awake() override;
    void Start() override;
    void MoveToPosition(Engine::Vector2 targetPosition) override;
    Engine::Task<> Show() override;
    Engine::Task<> Hide() override;
    Engine::Task<> HandleUpgrade(Engine::CancellationToken token) override;
    Engine::Task<> ResetDown(Engine::CancellationToken token) override;

    void Upgraded(float newSize) { _targetClawSize = newSize; }
    float TargetClawSize() const { return _targetClawSize; }
    float CurrentClawSize() const { return _currentClawSize; }

    void ResetClawVertical();
    void OpenClaw();
    void CloseClaw();
    void SetColliders(bool status);
    Engine::Task<> ClawDownAnim();
    Engine::Task<> ClawUpAnim();
    Engine::Task<> MoveToHole();
    Engine::Task<> ClawVisualReset();

    // What the layout check and tests read.
    const ClawData& Data() const { return _clawData; }

private:
    Engine::Rigidbody2D* Carriage() const;
    Engine::Rigidbody2D* Head() const;
    // The carriage and every body that hangs from it.
    std::vector<Engine::Rigidbody2D*> RigBodies() const;
    void SetAim(bool on);
    void MoveCarriage(Engine::Vector2 to);

    Engine::Rigidbody2D* _leftUpRb = nullptr;
    Engine::Rigidbody2D* _rightUpRb = nullptr;
    Engine::Rigidbody2D* _midRb = nullptr;
    ClawData& _clawData;
    HorizontalMovementData& _horizontalMovementData;
    VerticalMovementData& _verticalMovementData;
    Engine::Handle<HoleController> _holeController;
    Engine::Handle<InputController> _inputController;
    Engine::Vector2 _currentVelocity;
    float _targetClawSize = 0.f;
    float _currentClawSize = 0.f;
};

}  // namespace Gameplay::Controllers::Collectors
