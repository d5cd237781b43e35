#pragma once
#include <string>

#include "Scripts/GamePlay/SceneLoad/ISplashMediator.h"
#include "di/Resolver.h"
#include "tasks/Task.h"

namespace Engine {
class Component;
class Scene;
}  // namespace Engine

namespace GamePlay {

// Switches the content scene, plainly or behind the loader overlay. One instance per scope;
// the loads themselves belong to the application, so they finish even when the scene (and
// the scope) that asked for them is unloaded by the very load.
class SceneLoader : public Engine::IInjectable {
public:
    void Inject(Engine::IObjectResolver& resolver) override { _mediator = &resolver.Resolve<ISplashMediator>(); }

    // Replaces the current content scene with the one of that key; completes in the frame the
    // new scene became active. A failure logs "Failed to load scene " + key + ": " + message
    // and fails the task with Engine::SceneLoadFailed.
    Engine::Task<Engine::Scene*> LoadRemotableSceneAsync(const std::string& sceneName);
    Engine::Task<Engine::Scene*> LoadRemotableSceneAsync(const std::string& sceneName, Engine::Component* runner);
    // At the end of the frame shows the overlay (0.5 s), loads, waits 15 frames and hides the
    // overlay (0.1 s). A failed load hides the overlay and fails the task the same way.
    Engine::Task<Engine::Scene*> LoadRemotableSceneAsyncWithSplash(const std::string& sceneName);

    // Adds the content scene of that key beside the loaded ones; the active scene stays. A
    // failure logs "Failed to load additive scene " + key + ": " + message and fails the task
    // with Engine::SceneLoadFailed.
    Engine::Task<Engine::Scene*> LoadAdditiveRemotableSceneAsync(const std::string& sceneName);
    // Unloads a loaded content scene in the next frame. A failure logs "Failed to unload  scene "
    // + its name + ": " + message and fails the task the same way.
    Engine::Task<void> UnloadRemotableSceneAsync(Engine::Scene& scene);

    // A built-in scene by name; a failure logs "Failed to load " + name + ": " + message.
    Engine::Task<Engine::Scene*> LoadSceneAsync(const std::string& sceneName);
    Engine::Task<Engine::Scene*> LoadSceneAsyncWithSplash(const std::string& sceneName);

    ISplashMediator* Mediator() const { return _mediator; }

private:
    ISplashMediator* _mediator = nullptr;
};

}  // namespace GamePlay
