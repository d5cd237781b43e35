#include "Scripts/GamePlay/Controllers/Collectors/ClawBase.h"

namespace Gameplay::Controllers::Collectors {

Engine::Task<> ClawBase::Catch(Engine::CancellationToken) { return Engine::Task<>::Completed(); }
void ClawBase::MoveToPosition(Engine::Vector2) {}
Engine::Task<> ClawBase::Show() { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::Hide() { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::HandleUpgrade(Engine::CancellationToken) { return Engine::Task<>::Completed(); }
Engine::Task<> ClawBase::ResetDown(Engine::CancellationToken) { return Engine::Task<>::Completed(); }

void ClawBase::Dispose() {
    if (_cts.IsDisposed()) return;
    if (!_cts.IsCancellationRequested()) _cts.Cancel();
    _cts.Dispose();
}

}  // namespace Gameplay::Controllers::Collectors
