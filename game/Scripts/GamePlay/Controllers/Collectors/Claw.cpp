/*
 * Drives the claw rig with coroutines that give the physics bodies an order and then wait physics
 * steps for it to take effect. Catch ends with the rig raised, its parts on the parked layer and
 * its rotations frozen, so ResetDown has to follow before the claw can grab again. Hide and Show
 * form a second pair, which moves the carriage out of and back into place by equal distances.
 * Awake must come first, because it finds the middle and finger bodies that the later steps pose
 * and release.
 */
#include "Scripts/GamePlay/Controllers/Collectors/Claw.h"

#include <algorithm>
#include <cmath>

#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"
#include "tasks/WhenAll.h"
#include "tween/Tween.h"

namespace Gameplay::Controllers::Collectors {

namespace {

constexpr int kActiveLayer = 7;
constexpr int kParkedLayer = 13;

void Trace(const char* step) { ENGINE_TRACE("catch", {{"tool", "claw"}, {"step", step}}); }

// Looks for the body on the joint's own object. An unset joint gives null, which the users of
// these bodies check for.
Engine::Rigidbody2D* BodyOf(const Engine::Handle<Engine::HingeJoint2D>& joint) {
    Engine::HingeJoint2D* j = joint.Get();
    return j ? j->gameObject().GetComponent<Engine::Rigidbody2D>() : nullptr;
}

void SetHingeMotor(const Engine::Handle<Engine::HingeJoint2D>& joint, float speed, float torque) {
    if (Engine::HingeJoint2D* j = joint.Get()) j->SetMotor({speed, torque});
}

// Stops a body at a given angle and freezes its rotation, which lasts until ResetDown clears the
// constraints. With keepVelocity the linear velocity is left as it was.
void Still(Engine::Rigidbody2D* body, float rotation, bool keepVelocity = false) {
    if (!body) return;
    body->SetAngularVelocity(0.f);
    if (!keepVelocity) body->SetVelocity({0.f, 0.f});
    body->SetRotation(rotation);
    body->SetConstraints(Engine::RigidbodyConstraints2D::FreezeRotation);
}

// Kills the tween when the token is canceled.
Engine::Task<> WaitTween(Engine::Tween tween, Engine::CancellationToken token) {
    // Held in a local so that the registration lasts for as long as the tween is awaited.
    Engine::CancellationRegistration kill = token.Register([tween]() mutable { tween.Kill(); });
    co_await tween;
}

}  // namespace

// Keeps references into clawData, so the data must outlive the claw. ClawController declares its
// clawData before _claw, which means the claw is destroyed first.
Claw::Claw(ClawData& clawData, HoleController* holeController, InputController* inputController)
    : _clawData(clawData),
      _horizontalMovementData(clawData.horizontalMovementData),
      _verticalMovementData(clawData.verticalMovementData),
      _holeController(holeController),
      _inputController(inputController) {
    SetClawType(Controllers::ClawType::Claw);
}

Engine::Rigidbody2D* Claw::Carriage() const { return _horizontalMovementData.horizontalRb.Get(); }
Engine::Rigidbody2D* Claw::Head() const { return _verticalMovementData.verticalRb.Get(); }

// Lists a body once even if several handles lead to it, because the sideways jump in
// ClawVisualReset adds an offset per entry and a repeated body could be shifted twice.
std::vector<Engine::Rigidbody2D*> Claw::RigBodies() const {
    std::vector<Engine::Rigidbody2D*> out;
    auto add = [&out](Engine::Rigidbody2D* body) {
        if (body && std::find(out.begin(), out.end(), body) == out.end()) out.push_back(body);
    };
    add(Carriage());
    add(Head());
    for (auto& link : _clawData.ChainRigidbodys) add(link.Get());
    add(_midRb);
    add(_leftUpRb);
    add(_rightUpRb);
    return out;
}

void Claw::SetAim(bool on) {
    if (Engine::GameObject* aim = _horizontalMovementData.aimObject.Get()) aim->SetActive(on);
}

void Claw::MoveCarriage(Engine::Vector2 to) {
    if (Engine::Rigidbody2D* carriage = Carriage()) carriage->MovePosition(to);
}

void Claw::Awake() {
    _leftUpRb = BodyOf(_clawData.LeftUpJoint);
    _rightUpRb = BodyOf(_clawData.RightUpJoint);
    _midRb = BodyOf(_clawData.MidJoint);
}

void Claw::Start() {
    ResetClawVertical();
    OpenClaw();
}

// Equal limits of zero with the motor off pin the head at the slider's zero position, so it
// travels with the carriage.
void Claw::ResetClawVertical() {
    Engine::SliderJoint2D* slider = _verticalMovementData.verticalJoint.Get();
    if (!slider) return;
    slider->SetLimits({0.f, 0.f});
    slider->SetUseLimits(true);
    slider->SetUseMotor(false);
}

// The fingers mirror each other, so their motors get opposite signs, and CloseClaw swaps both.
// This just sets the motors; the fingers turn during the following physics steps, which is why
// Catch waits after either call.
void Claw::OpenClaw() {
    SetHingeMotor(_clawData.LeftUpJoint, _clawData.motorSpeed, _clawData.clawMaxMotorTorque);
    SetHingeMotor(_clawData.RightUpJoint, -_clawData.motorSpeed, _clawData.clawMaxMotorTorque);
}

void Claw::CloseClaw() {
    SetHingeMotor(_clawData.LeftUpJoint, -_clawData.motorSpeed, _clawData.clawMaxMotorTorque);
    SetHingeMotor(_clawData.RightUpJoint, _clawData.motorSpeed, _clawData.clawMaxMotorTorque);
}

// Switches layers instead of disabling colliders. The parts stay on the parked layer from the
// start of ClawVisualReset to the end of ResetDown.
void Claw::SetColliders(bool status) {
    for (auto& part : _clawData.clawLayer)
        if (Engine::GameObject* object = part.Get()) object->SetLayer(status ? kActiveLayer : kParkedLayer);
}

// Follows the target in x and keeps the carriage's own height. _currentVelocity carries the
// smoothing speed from one call to the next, so the motion stays continuous while the target
// moves.
void Claw::MoveToPosition(Engine::Vector2 targetPosition) {
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) return;
    const Engine::Vector2 p = carriage->Position();
    const float x = Engine::Mathf::SmoothDamp(p.x, targetPosition.x, _currentVelocity.x, _clawData.smoothTime,
                                       _clawData.horizantalSpeed, Engine::Time::DeltaTime());
    carriage->MovePosition({x, p.y});
}

Engine::Task<> Claw::Catch(Engine::CancellationToken token) {
    if (IsDisposed()) co_return;
    // Both delays below end on the caller's token or the claw's own, whereas the physics step
    // between them listens to the claw's own token alone.
    Engine::CancellationTokenSource linked = Engine::CancellationTokenSource::CreateLinked({token, OwnToken()});
    const Engine::CancellationToken both = linked.Token();
    SetAim(false);
    Trace("descend");
    co_await ClawDownAnim();
    co_await Engine::PhysicsStep(OwnToken());
    Trace("close");
    CloseClaw();
    // Gives the finger motors a second to close on the load before the head rises.
    co_await Engine::Delay(1.0, both);
    Trace("lift");
    co_await ClawUpAnim();
    Trace("carry");
    co_await MoveToHole();
    Trace("open");
    OpenClaw();
    co_await Engine::Delay(0.3, both);
    Trace("hole");
    // Not awaited, so the hole runs while the claw parks, and Catch can finish before the hole
    // does.
    if (_holeController) _holeController->Execute().Forget();
    Trace("park");
    co_await ClawVisualReset();
}

Engine::Task<> Claw::ClawDownAnim() { co_await SlideHeadDown(_verticalMovementData); }

Engine::Task<> Claw::ClawUpAnim() { co_await SlideHeadUp(_verticalMovementData); }

Engine::Task<> Claw::MoveToHole() {
    co_await CarryToDropPoint(_horizontalMovementData);
    // The load drops once the claw hangs far enough round, or 2 s after the carry at the latest.
    const float dropAngle = _clawData.dropAngle;
    // Read after the carry has ended, so the time spent carrying does not use up the 2 s.
    const double deadline = Engine::Time::TimeSinceStart() + 2.0;
    auto settled = Engine::WaitUntil(
        [this, dropAngle, deadline] {
            // The angle counts as reached at or below dropAngle, and a missing middle body ends
            // the wait at once. The 1e-9 lets a step that lands on the deadline, give or take
            // rounding, count instead of costing one more step.
            return !_midRb || _midRb->Rotation() <= dropAngle || Engine::Time::TimeSinceStart() >= deadline - 1e-9;
        },
        Engine::PollTiming::EveryPhysicsStep, OwnToken());
    co_await settled;
}

// Parks the rig in a fixed order: rise, lock the head, jump sideways to the touch target, then
// straighten the parts. Physics steps between the stages let one take effect before the next reads
// or changes the bodies.
Engine::Task<> Claw::ClawVisualReset() {
    SetColliders(false);
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) co_return;
    carriage->SetConstraints(Engine::RigidbodyConstraints2D::None);
    // Replaces the FreezePositionY that ResetDown leaves on the carriage, which would stand
    // against the rise.
    carriage->SetConstraints(Engine::RigidbodyConstraints2D::FreezeRotation);
    const float startY = _clawData.StartPosition ? _clawData.StartPosition->transform().Position().y : carriage->Position().y;
    // A start height of 2 gives a parked height of 5. At 2 units per second the 3 units take 1.5
    // s, which is the expected length passed to MotionBound.
    const float target = startY + 3.f;
    constexpr float kRise = 2.f;
    co_await Engine::PhysicsStep(OwnToken());
    auto rise = [this, target] {
        Engine::Rigidbody2D* body = Carriage();
        if (!body) return true;
        const Engine::Vector2 at = body->Position();
        const float y = at.y + kRise * Engine::Time::FixedDeltaTime();
        body->MovePosition({at.x, y});
        // Tests the height just requested, not one already reached, so the physics step after the
        // loop is needed to carry out the last move.
        return y >= target;
    };
    co_await EachStepUntil(rise, MotionBound(3.0 / kRise), "rise to the parked height");
    co_await Engine::PhysicsStep(OwnToken());
    ResetClawVertical();
    co_await Engine::PhysicsStep(OwnToken());
    if (Engine::Rigidbody2D* body = Carriage()) {
        Engine::Transform* touch = _inputController ? _inputController->TouchTarget() : nullptr;
        // One offset for the whole rig keeps its shape: with the carriage at x -2 and the touch
        // target at 1, every part moves by 3. Without a touch target the offset is 0.
        const float dx = touch ? touch->Position().x - body->Position().x : 0.f;
        // Out of sight the whole rig jumps at once: a position move of the carriage alone would
        // drag the hanging parts along on their joints (and moves of more than a few units a
        // step are cut short).
        for (Engine::Rigidbody2D* part : RigBodies()) {
            const Engine::Vector2 at = part->Position();
            part->SetPosition({at.x + dx, at.y});
        }
    }
    co_await Engine::PhysicsStep(OwnToken());
    // Puts the hanging parts into a fixed pose with rotation frozen, so they do not swing while
    // parked or on the way down.
    for (auto& link : _clawData.ChainRigidbodys) Still(link.Get(), -90.f);
    Still(_midRb, -90.f, true);
    Still(_leftUpRb, 166.3f);
    Still(_rightUpRb, 14.3f);
    co_await Engine::PhysicsStep(OwnToken());
}

// Undoes ClawVisualReset: lowers the carriage to its start height, then frees the hanging parts.
// The token passed in is not used; the waits here take the claw's own.
Engine::Task<> Claw::ResetDown(Engine::CancellationToken) {
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) co_return;
    Engine::Transform* touch = _inputController ? _inputController->TouchTarget() : nullptr;
    const float startY = _clawData.StartPosition ? _clawData.StartPosition->transform().Position().y : carriage->Position().y;
    const Engine::Vector2 target{touch ? touch->Position().x : carriage->Position().x, startY};
    constexpr float kDown = 4.f;
    co_await Engine::PhysicsStep(OwnToken());
    auto down = [this, target] {
        Engine::Rigidbody2D* body = Carriage();
        if (!body) return true;
        const Engine::Vector2 at = body->Position();
        const float y = at.y - kDown * Engine::Time::FixedDeltaTime();
        body->MovePosition({at.x, y});
        return y <= target.y;
    };
    co_await EachStepUntil(down, MotionBound(3.0 / kDown), "way back down");
    // The descent keeps the carriage's x and may step past the height, so this move sets both
    // exactly. With steps of 0.02 s, 3 units at 0.08 a step end after 38 steps, 0.04 too low.
    MoveCarriage(target);
    co_await Engine::PhysicsStep(OwnToken());
    for (Engine::Rigidbody2D* body : {_midRb, _leftUpRb, _rightUpRb})
        if (body) body->SetConstraints(Engine::RigidbodyConstraints2D::None);
    for (auto& handle : _clawData.ChainRigidbodys) {
        if (Engine::Rigidbody2D* link = handle.Get()) {
            // Motion is cleared before the constraints go, so the chain starts hanging straight
            // and at rest.
            link->SetAngularVelocity(0.f);
            link->SetVelocity({0.f, 0.f});
            link->SetRotation(-90.f);
            link->SetConstraints(Engine::RigidbodyConstraints2D::None);
        }
    }
    co_await Engine::PhysicsStep(OwnToken());
    // Holds the working height from here on, leaving the carriage free to follow the touch target
    // sideways.
    if (Engine::Rigidbody2D* body = Carriage()) body->SetConstraints(Engine::RigidbodyConstraints2D::FreezePositionY);
    // Comes last, so the aim shows and the parts return to the active layer when the claw is in
    // place and released.
    SetAim(true);
    SetColliders(true);
}

// Raises the carriage 3 units from wherever it is, and Show lowers it by the same amount. The two
// must alternate, or the working height shifts by 3 with each extra call.
Engine::Task<> Claw::Hide() {
    SetAim(false);
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) co_return;
    const float target = carriage->Position().y + 3.f;
    carriage->SetConstraints(Engine::RigidbodyConstraints2D::FreezeRotation);
    co_await Engine::PhysicsStep();
    auto up = [this, target] {
        Engine::Rigidbody2D* body = Carriage();
        if (!body) return true;
        const Engine::Vector2 at = body->Position();
        const float y = at.y + 4.f * Engine::Time::FixedDeltaTime();
        body->MovePosition({at.x, y});
        return y >= target;
    };
    co_await EachStepUntil(up, MotionBound(0.75), "hide");
    // Lands exactly on the target, so the overshoot of the last step does not add up over repeated
    // tool changes.
    if (Engine::Rigidbody2D* body = Carriage()) body->MovePosition({body->Position().x, target});
    co_await Engine::PhysicsStep();
    if (Engine::Rigidbody2D* body = Carriage())
        body->SetConstraints(Engine::RigidbodyConstraints2D::FreezePositionY | Engine::RigidbodyConstraints2D::FreezeRotation);
    // Follows the rise, so the claw is seen leaving; Show turns drawing back on before it descends
    // for the same effect.
    StopDrawingRig(Carriage());
}

Engine::Task<> Claw::Show() {
    DrawRigAgain();
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) co_return;
    const float target = carriage->Position().y - 3.f;
    carriage->SetConstraints(Engine::RigidbodyConstraints2D::FreezeRotation);
    co_await Engine::PhysicsStep();
    auto down = [this, target] {
        Engine::Rigidbody2D* body = Carriage();
        if (!body) return true;
        const Engine::Vector2 at = body->Position();
        const float y = at.y - 4.f * Engine::Time::FixedDeltaTime();
        body->MovePosition({at.x, y});
        return y <= target;
    };
    co_await EachStepUntil(down, MotionBound(0.75), "show");
    if (Engine::Rigidbody2D* body = Carriage()) body->MovePosition({body->Position().x, target});
    co_await Engine::PhysicsStep();
    if (Engine::Rigidbody2D* body = Carriage())
        body->SetConstraints(Engine::RigidbodyConstraints2D::FreezePositionY | Engine::RigidbodyConstraints2D::FreezeRotation);
    SetAim(true);
}

// Applies the size last given to Upgraded. Both sizes start at 0, so nothing happens until a new
// size is set, and repeated calls with the same size return at once.
Engine::Task<> Claw::HandleUpgrade(Engine::CancellationToken token) {
    if (Engine::Mathf::Approximately(_currentClawSize, _targetClawSize)) co_return;
    ENGINE_TRACE("catch", {{"tool", "claw"}, {"step", "upgrade"}, {"size", _targetClawSize}});
    if (Engine::ParticleSystem* particle = _clawData.upgradeParticle.Get()) particle->Play();
    // A target size of 1.5 sets the bones to 1.2 in x and y, and the punch then plays from that
    // scale.
    const float scale = _targetClawSize - 0.3f;
    std::vector<Engine::Task<>> punches;
    for (auto& handle : _clawData.upgradeBones) {
        Engine::GameObject* bone = handle.Get();
        if (!bone) continue;
        bone->transform().SetLocalScale({scale, scale, 0.f});
        Engine::Tween punch = Engine::Tween::PunchScale(bone->transform(), {0.3f, 0.3f, 0.3f}, 0.5f, 3, 1.f);
        punches.push_back(WaitTween(punch, token));
    }
    // Recorded before the waits because the bones already have their new scale. If the token
    // cancels the animation, the upgrade still counts as done and is not played again.
    _currentClawSize = _targetClawSize;
    // Gathers the punches into one wait, so the bones animate together and the upgrade lasts as
    // long as the longest of them plus the short delay.
    auto all = Engine::WhenAll(std::move(punches));
    co_await all.WithCancellation(token);
    co_await Engine::Delay(0.1, token);
}

}  // namespace Gameplay::Controllers::Collectors
