/*
 * Starts one countdown at each enable and cancels it at disable, so a countdown from an earlier
 * use can't switch off an object that has been taken again.
 */
#include "Scripts/GamePlay/Behaviours/DamageBehaviours/SelfDeactivatingEffect.h"

#include <utility>

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SelfDeactivatingEffect, "SelfDeactivatingEffect");

void SelfDeactivatingEffect::OnEnable() {
    _source.emplace();
    DeactivateLater(_source->Token()).Forget();
}

void SelfDeactivatingEffect::OnDisable() {
    if (!_source) return;
    // _source is emptied before Cancel, so whatever the cancel sets off finds no live source here.
    Engine::CancellationTokenSource old = std::move(*_source);
    _source.reset();
    old.Cancel();
    old.Dispose();
}

Engine::Task<> SelfDeactivatingEffect::DeactivateLater(Engine::CancellationToken token) {
    try {
        co_await Engine::Delay(lifetime, token);
    } catch (const Engine::OperationCanceled&) {
        co_return;
    }
    gameObject().SetActive(false);
}

}  // namespace Gameplay::Behaviours
