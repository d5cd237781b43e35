/*
 * Marks its object to survive scene changes, then runs two waits of WaitSeconds in a row, 10
 * seconds together, before setting _finished.
 */
#include "Quoril/AssetLoader/SceneSwitcher.h"

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "tasks/Awaitables.h"

ENGINE_REGISTER_COMPONENT(SceneSwitcher, "SceneSwitcher");

void SceneSwitcher::Awake() { Engine::GameObject::DontDestroyOnLoad(&gameObject()); }

void SceneSwitcher::Start() { Run().Forget(); }

Engine::Task<void> SceneSwitcher::Run() {
    co_await Engine::Delay(WaitSeconds);
    co_await Engine::Delay(WaitSeconds);
    _finished = true;
}
