/*
 * Runs the tentacle through its cycle: Catch takes it from the working height down, up, across and
 * into the parked position, and ResetDown brings it back to work. Between those two calls the head
 * is pinned, the bones are frozen and their colliders are off, so each half relies on the state
 * the other left. Hide and Show move the carriage out of play and back, changing its constraints
 * on the way. HandleUpgrade rebuilds the set of active arms from offsets that Awake recorded, so
 * Awake has to run while the scene still has its initial pose.
 */
#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "core/Application.h"
#include "core/Transform.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"
#include "tasks/WhenAll.h"
#include "tween/Tween.h"

namespace Gameplay::Controllers::Collectors {

namespace {

void Trace(const char* step) { ENGINE_TRACE("catch", {{"tool", "tentacle"}, {"step", step}}); }

void SetActive(const Engine::Handle<Engine::GameObject>& handle, bool on) {
    if (Engine::GameObject* object = handle.Get()) object->SetActive(on);
}

// Kills the tween when the token is canceled.
Engine::Task<> WaitTween(Engine::Tween tween, Engine::CancellationToken token) {
    // The registration is a local of the coroutine, so it lasts as long as the wait on the tween.
    Engine::CancellationRegistration kill = token.Register([tween]() mutable { tween.Kill(); });
    co_await tween;
}

}  // namespace

// The three data members are references into the caller's tentacleData, which must outlive the
// tool. The controllers are kept as handles and checked before use. The type set here also picks
// the name that EachStepUntil puts in its warning.
Tentacle::Tentacle(TentacleData& tentacleData, HoleController* holeController, InputController* inputController)
    : _tentacleData(tentacleData),
      _horizontalMovementData(tentacleData.horizontalMovementData),
      _verticalMovementData(tentacleData.verticalMovementData),
      _holeController(holeController),
      _inputController(inputController) {
    SetClawType(Controllers::ClawType::Tentacle);
}

Engine::Rigidbody2D* Tentacle::Carriage() const { return _horizontalMovementData.horizontalRb.Get(); }
Engine::Rigidbody2D* Tentacle::Head() const { return _verticalMovementData.verticalRb.Get(); }

int Tentacle::ArmCount() const {
    // The shorter list decides, so an index below the count is valid in both: 5 objects and 3
    // models give 3 arms.
    return static_cast<int>(std::min(_tentacleData.TentacleArmsObjects.size(), _tentacleData.TentacleArmsModels.size()));
}

void Tentacle::SetAim(bool on) {
    if (Engine::GameObject* aim = _horizontalMovementData.aimObject.Get()) aim->SetActive(on);
}

// Without a start object the carriage's present height stands in, so the result then changes as
// the carriage moves.
float Tentacle::WorkingHeight() const {
    if (Engine::GameObject* start = _tentacleData.StartPosition.Get()) return start->transform().Position().y;
    Engine::Rigidbody2D* carriage = Carriage();
    return carriage ? carriage->Position().y : 0.f;
}

void Tentacle::Awake() {
    Engine::Rigidbody2D* head = Head();
    TentacleBehaviour* chain = Chain();
    if (!head || !chain) return;
    const Engine::Vector2 h = head->transform().Position().XY();
    for (size_t i = 0; i < _tentacleData.TentacleArmsObjects.size(); ++i) {
        Engine::GameObject* arm = _tentacleData.TentacleArmsObjects[i].Get();
        // A missing arm still gets an entry, because PlaceArm looks offsets up by the arm's index
        // in TentacleArmsObjects.
        _armFromHead.push_back(arm ? arm->transform().Position().XY() - h : Engine::Vector2{});
        if (!arm) continue;
        for (auto& handle : chain->TentacleBones)
            if (TentacleBone* bone = handle.Get(); bone && bone->transform().IsChildOf(arm->transform()))
                _bonePoses.push_back({handle, i, bone->transform().Position().XY() - h});
    }
}

void Tentacle::PlaceArm(size_t arm) {
    Engine::GameObject* object = arm < _tentacleData.TentacleArmsObjects.size()
                                     ? _tentacleData.TentacleArmsObjects[arm].Get()
                                     : nullptr;
    Engine::Rigidbody2D* head = Head();
    // The size check also covers an Awake that returned early and recorded no offsets.
    if (!object || !head || arm >= _armFromHead.size()) return;
    const Engine::Vector2 h = head->Position();
    const Engine::Vector2 root = h + _armFromHead[arm];
    // The arm goes first because its bones sit below it in the hierarchy; each bone then gets its
    // own world position. With the head at (2, 5), an offset of (0.5, -1) puts the root at (2.5,
    // 4). z is kept.
    object->transform().SetPosition({root.x, root.y, object->transform().Position().z});
    for (const BonePose& pose : _bonePoses) {
        TentacleBone* bone = pose.bone.Get();
        if (!bone || pose.arm != arm) continue;
        const Engine::Vector2 at = h + pose.fromHead;
        bone->transform().SetPosition({at.x, at.y, bone->transform().Position().z});
        bone->transform().SetRotation(-90.f);
        if (Engine::Rigidbody2D* body = bone->Body()) {
            // Speed left from before the arm was switched off would set the freshly hung bones
            // swinging.
            body->SetVelocity({0.f, 0.f});
            body->SetAngularVelocity(0.f);
        }
    }
}

void Tentacle::Start() {
    if (TentacleBehaviour* chain = Chain()) chain->SetLimit(_tentacleData.idleAngle);
}

void Tentacle::MoveToPosition(Engine::Vector2 targetPosition) {
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) return;
    const Engine::Vector2 p = carriage->Position();
    // SmoothDamp keeps its running speed in _currentVelocity.x, which is why that is a member and
    // not a local. The target's y is ignored.
    const float x = Engine::Mathf::SmoothDamp(p.x, targetPosition.x, _currentVelocity.x, _tentacleData.smoothTime,
                                              _tentacleData.horizantalSpeed, Engine::Time::DeltaTime());
    carriage->MovePosition({x, p.y});
}

// The token passed in is not used; the motions stop through the tool's own source, so Dispose is
// what ends a running catch.
Engine::Task<> Tentacle::Catch(Engine::CancellationToken) {
    if (IsDisposed()) co_return;
    TentacleBehaviour* chain = Chain();
    SetAim(false);
    if (chain) {
        // The hinges are loosened and the bones set to collect before the descent, so they are
        // ready when the arms reach the pile.
        chain->SetLimit(_tentacleData.catchAngle);
        chain->CollectItems();
    }
    Trace("descend");
    co_await ClawDownAnim();
    Trace("lift");
    co_await ClawUpAnim();
    Trace("carry");
    co_await MoveToHole();
    // The count is taken before DropItems, so the trace tells what was carried to the hole.
    ENGINE_TRACE("catch", {{"tool", "tentacle"}, {"step", "drop"}, {"items", chain ? chain->HeldCount() : 0}});
    if (chain) chain->DropItems();
    Trace("hole");
    // Forget lets the hole run on its own while the tool parks; Catch does not wait for it to
    // finish.
    if (_holeController) _holeController->Execute().Forget();
    Trace("park");
    co_await ClawVisualReset();
    if (chain) chain->SetLimit(_tentacleData.idleAngle);
}

Engine::Task<> Tentacle::ClawDownAnim() { co_await SlideHeadDown(_verticalMovementData); }

Engine::Task<> Tentacle::ClawUpAnim() { co_await SlideHeadUp(_verticalMovementData); }

Engine::Task<> Tentacle::MoveToHole() {
    co_await CarryToDropPoint(_horizontalMovementData);
    // Catch drops the load as soon as this returns, so the pause falls between the end of the
    // carry and the release.
    co_await Engine::Delay(0.2, OwnToken());
}

void Tentacle::InitializeHorizontalMovement() {
    if (Engine::Rigidbody2D* carriage = Carriage()) {
        carriage->SetConstraints(Engine::RigidbodyConstraints2D::None);
        // Leaving out FreezePositionY matters: Show sets it, and the carriage could not rise to
        // its parked height with it on.
        carriage->SetConstraints(Engine::RigidbodyConstraints2D::FreezeRotation);
    }
}

// The result is the position asked for, which the body may not have reached yet. A missing
// carriage gives (0, 0), which could pass for a real height, so the callers test Carriage() first.
// At speed 2 and a step of 0.02 s the move is 0.04 units.
Engine::Vector2 Tentacle::MoveInDirection(Engine::Vector2 direction, float speed) {
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) return {};
    const float step = speed * Engine::Time::FixedDeltaTime();
    const Engine::Vector2 to = carriage->Position() + Engine::Vector2{direction.x * step, direction.y * step};
    carriage->MovePosition(to);
    return to;
}

Engine::Task<> Tentacle::MoveUpwards(float speed) {
    const float target = WorkingHeight() + 3.f;
    co_await Engine::PhysicsStep(OwnToken());
    auto rise = [this, target, speed] { return !Carriage() || MoveInDirection({0.f, 1.f}, speed).y >= target; };
    // speed must be above zero. The 3 units at speed 2 take 1.5 s, which gives a bound of 8 s.
    co_await EachStepUntil(rise, MotionBound(3.0 / speed), "rise to the parked height");
    co_await Engine::PhysicsStep(OwnToken());
}

void Tentacle::ResetTentacleVertical() {
    Engine::SliderJoint2D* slider = _verticalMovementData.verticalJoint.Get();
    if (!slider) return;
    // Equal limits pin the head at the top of its slider while the tool is parked. SlideHeadDown
    // opens them again and switches the motor back on.
    slider->SetLimits({0.f, 0.f});
    slider->SetUseLimits(true);
    slider->SetUseMotor(false);
}

void Tentacle::AlignWithTargetPosition() {
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) return;
    Engine::Transform* touch = _inputController ? _inputController->TouchTarget() : nullptr;
    // The same dx goes to the carriage, head and bones, so their spacing stays as it was: a touch
    // at 4 and a carriage at 1 shift everything by 3. Without a touch target dx is 0 and nothing
    // moves.
    const float dx = touch ? touch->Position().x - carriage->Position().x : 0.f;
    // Out of sight the whole rig jumps at once: a position move of the carriage alone would drag
    // the frozen arms along on their hinges.
    std::vector<Engine::Rigidbody2D*> rig{carriage};
    if (Engine::Rigidbody2D* head = Head()) rig.push_back(head);
    if (TentacleBehaviour* chain = Chain())
        for (auto& handle : chain->TentacleBones)
            if (TentacleBone* bone = handle.Get(); bone && bone->Body()) rig.push_back(bone->Body());
    for (Engine::Rigidbody2D* part : rig) {
        const Engine::Vector2 at = part->Position();
        part->SetPosition({at.x + dx, at.y});
    }
}

// The order matters: the colliders go off before the rise, the constraints are opened so the
// carriage can rise, and the head is pinned and the bones frozen before the sideways jump, which
// moves each body separately.
Engine::Task<> Tentacle::ClawVisualReset() {
    if (TentacleBehaviour* chain = Chain()) chain->SetCollider(false);
    InitializeHorizontalMovement();
    co_await MoveUpwards(2.f);
    ResetTentacleVertical();
    if (TentacleBehaviour* chain = Chain()) chain->SetPysics(false);
    for (int i = 0; i < 5; ++i) co_await Engine::PhysicsStep(OwnToken());
    AlignWithTargetPosition();
    co_await Engine::PhysicsStep(OwnToken());
    co_await Engine::PhysicsStep(OwnToken());
}

Engine::Vector2 Tentacle::GetAlignedTargetPosition(Engine::Transform* targetPosition) const {
    Engine::Rigidbody2D* carriage = Carriage();
    const float x = targetPosition ? targetPosition->Position().x : (carriage ? carriage->Position().x : 0.f);
    return {x, WorkingHeight()};
}

Engine::Task<> Tentacle::MoveDownwardsUntilTarget(Engine::Vector2 targetPosition, float speed) {
    auto down = [this, targetPosition, speed] {
        return !Carriage() || MoveInDirection({0.f, -1.f}, speed).y <= targetPosition.y;
    };
    Engine::Rigidbody2D* carriage = Carriage();
    // Coming back from 3 units up at speed 4 is expected to take 0.75 s, for a bound of 5 s. speed
    // must not be zero.
    const double expected = carriage ? std::fabs(carriage->Position().y - targetPosition.y) / speed : 0.0;
    co_await EachStepUntil(down, MotionBound(expected), "way back down");
}

void Tentacle::FinalizeDownMovement(Engine::Vector2 targetPosition) {
    TentacleBehaviour* chain = Chain();
    if (chain) chain->SetPysics(true);
    // The stepping can end a little past the target, or short of it on the time limit, and it does
    // not change x; this move sets both coordinates. The bones get their physics back before it
    // and their colliders after it.
    if (Engine::Rigidbody2D* carriage = Carriage()) carriage->MovePosition(targetPosition);
    if (chain) chain->SetCollider(true);
}

Engine::Task<> Tentacle::MoveDown(Engine::Transform* targetPosition, float speed) {
    // The target is fixed before the waits, so a touch that moves during the descent does not
    // change where the tool lands.
    const Engine::Vector2 target = GetAlignedTargetPosition(targetPosition);
    co_await Engine::PhysicsStep(OwnToken());
    co_await Engine::Delay(0.1, OwnToken());
    co_await MoveDownwardsUntilTarget(target, speed);
    FinalizeDownMovement(target);
    co_await Engine::PhysicsStep(OwnToken());
    co_await Engine::Delay(0.1, OwnToken());
}

Engine::Task<> Tentacle::ResetDown(Engine::CancellationToken) {
    co_await MoveDown(_inputController ? _inputController->TouchTarget() : nullptr, 4.f);
    // The aim marker comes back only once the tool is down.
    SetAim(true);
}

Engine::Task<> Tentacle::Shift(float dy, const char* motion) {
    Engine::Rigidbody2D* carriage = Carriage();
    if (!carriage) co_return;
    const float target = carriage->Position().y + dy;
    const float direction = dy > 0.f ? 1.f : -1.f;
    // This replaces the height lock that Show leaves on the carriage, which would block the move.
    carriage->SetConstraints(Engine::RigidbodyConstraints2D::FreezeRotation);
    co_await Engine::PhysicsStep();
    auto move = [this, target, direction] {
        if (!Carriage()) return true;
        const float y = MoveInDirection({0.f, direction}, 4.f).y;
        return direction > 0.f ? y >= target : y <= target;
    };
    co_await EachStepUntil(move, MotionBound(std::fabs(dy) / 4.f), motion);
    // The last step usually overshoots: at speed 4 and a step of 0.02 s each move is 0.08, so a
    // rise of 3 ends by asking for 3.04 and is set back to 3.
    if (Engine::Rigidbody2D* body = Carriage()) body->MovePosition({body->Position().x, target});
    co_await Engine::PhysicsStep();
}

Engine::Task<> Tentacle::Hide() {
    SetAim(false);
    co_await Shift(3.f, "hide");
    // Drawing stops only after the rise, so the tool is seen leaving; Show turns it on again
    // before the way down.
    StopDrawingRig(Carriage());
}

Engine::Task<> Tentacle::Show() {
    DrawRigAgain();
    co_await Shift(-3.f, "show");
    // The height is locked last, because Shift needs it free and ends with a physics step in which
    // its final placement can take effect.
    if (Engine::Rigidbody2D* body = Carriage())
        body->SetConstraints(Engine::RigidbodyConstraints2D::FreezePositionY | Engine::RigidbodyConstraints2D::FreezeRotation);
    SetAim(true);
}

Engine::Task<> Tentacle::HandleUpgrade(Engine::CancellationToken token) {
    if (_currentTentacleCount == _targetTentacleCount) co_return;
    // The requested count may exceed the arms in the scene: a target of 7 with 5 arms switches on
    // 5.
    const int arms = std::clamp(_targetTentacleCount, 0, ArmCount());
    ENGINE_TRACE("catch", {{"tool", "tentacle"}, {"step", "upgrade"}, {"arms", arms}});
    if (Engine::ParticleSystem* particle = _tentacleData.upgradeParticle.Get()) particle->Play();
    // Everything goes off first, so the same loop serves a higher and a lower count.
    for (auto& model : _tentacleData.TentacleArmsModels) SetActive(model, false);
    for (auto& arm : _tentacleData.TentacleArmsObjects) SetActive(arm, false);
    std::vector<Engine::Task<>> punches;
    for (int i = 0; i < arms; ++i) {
        SetActive(_tentacleData.TentacleArmsModels[static_cast<size_t>(i)], true);
        Engine::GameObject* arm = _tentacleData.TentacleArmsObjects[static_cast<size_t>(i)].Get();
        if (arm) {
            // The arm is hung below the head while still inactive, so its hinges wake up in a
            // matching pose.
            PlaceArm(static_cast<size_t>(i));
            arm->SetActive(true);
            Engine::Tween punch = Engine::Tween::PunchScale(arm->transform(), {0.35f, 0.35f, 0.35f}, 0.5f, 3, 1.f);
            punches.push_back(WaitTween(punch, token));
        }
        // Each punch lasts 0.5 s but the next arm follows after 100 ms, so the punches overlap;
        // they are collected and awaited together below.
        co_await Engine::DelayMs(100, token);
    }
    // The requested count is stored, not the clamped one. Otherwise a target above ArmCount would
    // never match, and the upgrade would play again on each call. A cancellation during the loop
    // leaves the old count, so the change stays pending.
    _currentTentacleCount = _targetTentacleCount;
    auto all = Engine::WhenAll(std::move(punches));
    co_await all.WithCancellation(token);
    co_await Engine::Delay(0.1, token);
}

}  // namespace Gameplay::Controllers::Collectors
