#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "core/Math.h"
#include "core/Object.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Gameplay::Controllers::Collectors {

struct HorizontalMovementData;
struct VerticalMovementData;
}  // namespace Gameplay::Controllers::Collectors

namespace Engine {
class Rigidbody2D;
class ShapeRenderer;
}  // namespace Engine

namespace Gameplay::Controllers::Collectors {

// The base of the two grabbing tools, which the tool controller owns and drives. Every operation
// defaults to doing nothing; Dispose cancels the tool's own source, which every long motion of a
// tool also listens to, so a disposed tool stops at its next cancellable wait and catches nothing.
class ClawBase {
public:
    ClawBase() = default;
    virtual ~ClawBase() { Dispose(); }
    ClawBase(const ClawBase&) = delete;
    ClawBase& operator=(const ClawBase&) = delete;

    Controllers::ClawType ClawType() const { return _clawType; }

    // The whole grab, from the aim marker going off to the tool parked above its working height.
    virtual Engine::Task<> Catch(Engine::CancellationToken token);
    virtual void Awake() {}
    virtual void Start() {}
    // One physics step of following the target's x.
    virtual void MoveToPosition(Engine::Vector2 targetPosition);
    virtual Engine::Task<> Show();
    virtual Engine::Task<> Hide();
    // Applies a pending size or arm-count change; nothing when none is pending.
    virtual Engine::Task<> HandleUpgrade(Engine::CancellationToken token);
    // From the parked height back down to work at the target point's x.
    virtual Engine::Task<> ResetDown(Engine::CancellationToken token);
    void Dispose();

protected:
    void SetClawType(Controllers::ClawType type) { _clawType = type; }
    bool IsDisposed() const { return _cts.IsCancellationRequested() || _cts.IsDisposed(); }
    Engine::CancellationToken OwnToken() const { return _cts.Token(); }
    // Runs step once per physics step (canceled by the tool's own source) until it returns true,
    // or gives up after bound seconds of steps with a warning naming the tool and the motion, so
    // no stalled part can hold the catch cycle for the level.
    Engine::Task<> EachStepUntil(std::function<bool()> step, double bound, std::string motion);
    // Several times a motion's expected length, and never less than a floor.
    static double MotionBound(double expectedSeconds);
    // The motions both tools make with the same rig parts: the head down its slider until it
    // stops on what lies below, the head back up, and the carriage across to the drop point.
    Engine::Task<> SlideHeadDown(const VerticalMovementData& data);
    Engine::Task<> SlideHeadUp(const VerticalMovementData& data);
    Engine::Task<> CarryToDropPoint(const HorizontalMovementData& data);
    // A parked tool hangs just above the screen's top edge: out of play, its rig (everything
    // under the carriage's parent) draws nothing, and shown again it draws what it drew before.
    void StopDrawingRig(Engine::Rigidbody2D* carriage);
    void DrawRigAgain();

private:
    std::vector<Engine::Handle<Engine::ShapeRenderer>> _undrawn;
    Controllers::ClawType _clawType = Controllers::ClawType::None;
    Engine::CancellationTokenSource _cts;
};

}  // namespace Gameplay::Controllers::Collectors
