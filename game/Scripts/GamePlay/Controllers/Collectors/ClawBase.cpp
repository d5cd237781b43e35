/*
 * Holds the motions that the grabbing tools share and the loop that drives them. Each slide or
 * carry estimates how long its trip should take and hands EachStepUntil a small function that
 * steers the body once per physics step and reports when it has arrived. MotionBound turns the
 * estimate into a time limit, so a blocked part delays the cycle but cannot hang it. The waits
 * listen to the tool's own cancellation source, which Dispose cancels.
 */
#include "Scripts/GamePlay/Controllers/Collectors/ClawBase.h"

#include <algorithm>
#include <cmath>

#include "Scripts/GamePlay/Controllers/Collectors/HorizontalMovementData.h"
#include "Scripts/GamePlay/Controllers/Collectors/VerticalMovementData.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Rigidbody2D.h"
#include "render/ShapeRenderer.h"
#include "core/Log.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Controllers::Collectors {

Engine::Task<> ClawBase::Catch(Engine::CancellationToken) { return Engine::Task<>::Completed(); }
void ClawBase::MoveToPosition(Engine::Vector2) {}
Engine::Task<> ClawBase::Show() { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::Hide() { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::HandleUpgrade(Engine::CancellationToken) { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::ResetDown(Engine::CancellationToken) { return Engine::Task<>::Completed(); }

// An expected 2 s gives 4 * 2 + 2 = 10 s; a zero or negative estimate still leaves the 2 s floor.
double ClawBase::MotionBound(double expectedSeconds) {
    constexpr double kSlack = 4.0;
    constexpr double kFloor = 2.0;
    return kSlack * std::max(expectedSeconds, 0.0) + kFloor;
}

Engine::Task<> ClawBase::EachStepUntil(std::function<bool()> step, double bound, std::string motion) {
    const Engine::CancellationToken own = OwnToken();
    const float dt = Engine::Time::FixedDeltaTime();
    double elapsed = 0.0;
    while (true) {
        co_await Engine::PhysicsStep(own);
        if (step()) co_return;
        // Time is counted only after step says no, so a motion that finishes on its last allowed
        // step gives no warning.
        elapsed += dt;
        if (elapsed >= bound) {
            const char* tool = _clawType == Controllers::ClawType::Tentacle ? "Tentacle" : "Claw";
            Engine::Log::Warning(std::string(tool) + ": the " + motion + " did not finish within " +
                                 std::to_string(bound) + " s; going on");
            co_return;
        }
    }
}

void ClawBase::StopDrawingRig(Engine::Rigidbody2D* carriage) {
    if (!carriage) return;
    Engine::Transform* rig = carriage->transform().Parent();
    Engine::GameObject& root = rig ? rig->gameObject() : carriage->gameObject();
    for (Engine::ShapeRenderer* shape : root.GetComponentsInChildren<Engine::ShapeRenderer>(true)) {
        // Shapes that are already off stay out of the list, so DrawRigAgain does not turn them on,
        // and a second call lists nothing twice.
        if (!shape->Enabled()) continue;
        shape->SetEnabled(false);
        _undrawn.emplace_back(shape);
    }
}

void ClawBase::DrawRigAgain() {
    for (auto& shape : _undrawn)
        if (Engine::ShapeRenderer* s = shape.Get()) s->SetEnabled(true);
    _undrawn.clear();
}

void ClawBase::Dispose() {
    // The destructor calls this too, so a repeated call has to return early.
    if (_cts.IsDisposed()) return;
    if (!_cts.IsCancellationRequested()) _cts.Cancel();
    _cts.Dispose();
}

Engine::Task<> ClawBase::SlideHeadDown(const VerticalMovementData& data) {
    if (Engine::SliderJoint2D* slider = data.verticalJoint.Get()) {
        slider->SetLimits({data.lowerLimit, 0.f});
        slider->SetMotor({data.motorSpeedDown, data.maxTorque});
        slider->SetUseMotor(true);
    }
    // The motor needs time to get the head moving: the step below takes a speed under stop as
    // landed, so a head still at rest would end the descent at once.
    co_await Engine::Delay(0.1, OwnToken());
    const float maxDown = data.maxDownVelocity;
    const float stop = data.stopvelocity;
    const double expected = std::fabs(data.lowerLimit) / std::max(std::fabs(maxDown), 0.1f);
    // The step reads data after several waits, so the caller's struct must outlive the task.
    const VerticalMovementData* d = &data;
    auto step = [d, maxDown, stop] {
        Engine::Rigidbody2D* head = d->verticalRb.Get();
        if (!head) return true;
        Engine::Vector2 v = head->Velocity();
        // maxDown is a negative speed: with -3, a fall of -5 becomes -3 and a bounce of 1 becomes
        // 0.
        v.y = Engine::Mathf::Clamp(v.y, maxDown, 0.f);
        head->SetVelocity(v);
        return std::fabs(head->Velocity().y) < stop;
    };
    co_await EachStepUntil(step, MotionBound(expected), "descent");
}

Engine::Task<> ClawBase::SlideHeadUp(const VerticalMovementData& data) {
    // Only the motor's speed and torque change here. The limits and the switched-on motor are
    // those SlideHeadDown left, so a lift has to follow a descent.
    if (Engine::SliderJoint2D* slider = data.verticalJoint.Get()) slider->SetMotor({data.motorSpeedUp, data.maxUpTorque});
    co_await Engine::Delay(0.1, OwnToken());
    const float maxUp = data.maxUpVelocity;
    const double expected = std::fabs(data.lowerLimit) / std::max(maxUp, 0.1f);
    const VerticalMovementData* d = &data;
    auto step = [d, maxUp] {
        Engine::Rigidbody2D* head = d->verticalRb.Get();
        if (!head) return true;
        Engine::Vector2 v = head->Velocity();
        v.y = Engine::Mathf::Clamp(v.y, 0.f, maxUp);
        head->SetVelocity(v);
        return std::fabs(head->Velocity().y) < 0.05f;
    };
    co_await EachStepUntil(step, MotionBound(expected), "lift");
    co_await Engine::PhysicsStep(OwnToken());
}

Engine::Task<> ClawBase::CarryToDropPoint(const HorizontalMovementData& data) {
    Engine::Rigidbody2D* carriage = data.horizontalRb.Get();
    Engine::GameObject* dropPoint = data.holeTargetPosition.Get();
    if (!carriage || !dropPoint) co_return;
    const Engine::Vector2 p{dropPoint->transform().Position().x, carriage->Position().y};
    const float gain = data.speedMoveHole;
    const float cap = data.holeMaxSpeed;
    // The extra second allows for the slow approach, where the gain and not the cap sets the
    // speed. 6 units at a cap of 3 give 2 + 1 = 3 s, and so a bound of 14 s.
    const double expected = std::fabs(carriage->Position().x - p.x) / std::max(cap, 0.1f) + 1.0;
    const HorizontalMovementData* d = &data;
    auto step = [d, p, gain, cap] {
        Engine::Rigidbody2D* body = d->horizontalRb.Get();
        if (!body) return true;
        const float dt = Engine::Time::FixedDeltaTime();
        const Engine::Vector2 at = body->Position();
        const Engine::Vector2 off = at - p;
        if (std::sqrt(off.x * off.x + off.y * off.y) < 0.1f) return true;
        // With gain 2 and cap 3, an offset of 5 moves at 3 units per second and an offset of 1 at
        // 2. The lower clamp of 0 keeps a carriage left of the drop point from being pulled right;
        // y is corrected both ways.
        body->MovePosition({at.x - dt * Engine::Mathf::Clamp(off.x * gain, 0.f, cap), at.y - off.y * gain * dt});
        return false;
    };
    co_await EachStepUntil(step, MotionBound(expected), "carry to the hole");
}

}  // namespace Gameplay::Controllers::Collectors
