#pragma once
#include <cstddef>
#include <vector>

#include "Scripts/GamePlay/Controllers/Collectors/ClawBase.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleData.h"
#include "core/Object.h"

namespace Engine {
class Rigidbody2D;
class Transform;
}  // namespace Engine

namespace Gameplay::Controllers {
class HoleController;
class InputController;
}  // namespace Gameplay::Controllers

namespace Gameplay::Controllers::Collectors {

// The sticky tentacle: a carriage moved by position moves along the rail, a head on a motorised
// vertical slider below it, and arms of bones on hinges hanging from the head. A catch loosens the
// hinges and lets every bone weld what it touches, sags into the pile until the head stops, lifts,
// carries the load to the drop point (only ever towards lower x), lets everything go at once,
// starts the hole and parks above its working height with its bones frozen straight.
//
// The tentacle-count stat switches arms on in order; it never reaches past the arms the scene has.
class Tentacle : public ClawBase {
public:
    Tentacle(TentacleData& tentacleData, HoleController* holeController, InputController* inputController);

    Engine::Task<> Catch(Engine::CancellationToken token) override;
    // Notes where each arm and bone hangs from the head as the scene has them.
    void Awake() override;
    void Start() override;
    void MoveToPosition(Engine::Vector2 targetPosition) override;
    Engine::Task<> Show() override;
    Engine::Task<> Hide() override;
    Engine::Task<> HandleUpgrade(Engine::CancellationToken token) override;
    Engine::Task<> ResetDown(Engine::CancellationToken token) override;

    void Upgraded(int tentacleCount) { _targetTentacleCount = tentacleCount; }
    int TargetTentacleCount() const { return _targetTentacleCount; }
    int CurrentTentacleCount() const { return _currentTentacleCount; }
    // The arms the scene has: both arm lists hold at least this many.
    int ArmCount() const;

    Engine::Task<> ClawDownAnim();
    Engine::Task<> ClawUpAnim();
    Engine::Task<> MoveToHole();
    Engine::Task<> ClawVisualReset();

    // What the layout check and tests read.
    const TentacleData& Data() const { return _tentacleData; }

private:
    Engine::Rigidbody2D* Carriage() const;
    Engine::Rigidbody2D* Head() const;
    TentacleBehaviour* Chain() const { return _tentacleData.TentacleBehaviour.Get(); }
    void SetAim(bool on);
    float WorkingHeight() const;
    void InitializeHorizontalMovement();
    Engine::Task<> MoveUpwards(float speed);
    void ResetTentacleVertical();
    void AlignWithTargetPosition();
    Engine::Task<> MoveDown(Engine::Transform* targetPosition, float speed);
    Engine::Vector2 GetAlignedTargetPosition(Engine::Transform* targetPosition) const;
    Engine::Task<> MoveDownwardsUntilTarget(Engine::Vector2 targetPosition, float speed);
    // One physics step's move of the carriage; returns the position it asked for.
    Engine::Vector2 MoveInDirection(Engine::Vector2 direction, float speed);
    void FinalizeDownMovement(Engine::Vector2 targetPosition);
    // Hide and Show: 3 units up or down at speed 4, then placed exactly there.
    Engine::Task<> Shift(float dy, const char* motion);
    // An arm that is off stays where it was left; before it comes on again it is hung straight
    // from where the head is now, so its hinges do not snap it across.
    void PlaceArm(size_t arm);

    struct BonePose {
        Engine::Handle<TentacleBone> bone;
        size_t arm = 0;
        Engine::Vector2 fromHead;
    };
    std::vector<Engine::Vector2> _armFromHead;
    std::vector<BonePose> _bonePoses;

    TentacleData& _tentacleData;
    HorizontalMovementData& _horizontalMovementData;
    VerticalMovementData& _verticalMovementData;
    Engine::Handle<HoleController> _holeController;
    Engine::Handle<InputController> _inputController;
    Engine::Vector2 _currentVelocity;
    int _currentTentacleCount = 0;
    int _targetTentacleCount = 0;
};

}  // namespace Gameplay::Controllers::Collectors
