#include "Scripts/GamePlay/Controllers/Collectors/ClawBase.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Log.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Controllers::Collectors {

Engine::Task<> ClawBase::Catch(Engine::CancellationToken) { return Engine::Task<>::Completed(); }
void ClawBase::MoveToPosition(Engine::Vector2) {}
Engine::Task<> ClawBase::Show() { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::Hide() { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::HandleUpgrade(Engine::CancellationToken) { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::ResetDown(Engine::CancellationToken) { return Engine::Task<>::Completed(); }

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
        elapsed += dt;
        if (elapsed >= bound) {
            const char* tool = _clawType == Controllers::ClawType::Tentacle ? "Tentacle" : "Claw";
            Engine::Log::Warning(std::string(tool) + ": the " + motion + " did not finish within " +
                                 std::to_string(bound) + " s; going on");
            co_return;
        }
    }
}

void ClawBase::Dispose() {
    if (_cts.IsDisposed()) return;
    if (!_cts.IsCancellationRequested()) _cts.Cancel();
    _cts.Dispose();
}

}  // namespace Gameplay::Controllers::Collectors
