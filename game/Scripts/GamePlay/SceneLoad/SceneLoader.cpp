/*
 * Loads and unloads scenes as tasks that belong to the application. The public methods pick the
 * source and mode and start one of the coroutines below through AsApplicationTask. Load failures
 * are logged with the scene's name and thrown on to whoever awaits the task. The splash path wraps
 * the same load between showing and hiding the overlay.
 */
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"

#include <exception>

#include "core/Application.h"
#include "core/Log.h"
#include "tasks/Awaitables.h"
#include "tasks/SceneLoadAwaiter.h"

namespace GamePlay {

namespace {

constexpr int kFramesBeforeHide = 15;

// The strings are taken by value because the coroutine can outlive the caller's name, which the
// public methods receive only by reference.
Engine::Task<Engine::Scene*> Load(std::string sceneName, Engine::SceneSource source, std::string failurePrefix,
                                  Engine::LoadSceneMode mode = Engine::LoadSceneMode::Single) {
    auto op = Engine::Application::Current().Scenes().LoadScene(sceneName, source, mode);
    try {
        co_return co_await op;
    } catch (const Engine::SceneLoadFailed& e) {
        Engine::Log::Error(failurePrefix + sceneName + ": " + e.what());
        throw;
    }
}

// The operation is held by value, so it stays alive until the wait ends and its key can still be
// read for the log.
Engine::Task<void> Unload(std::shared_ptr<Engine::SceneLoadOperation> op) {
    try {
        co_await op;
    } catch (const Engine::SceneLoadFailed& e) {
        // Two spaces: the log line is matched as it has always read.
        Engine::Log::Error("Failed to unload  scene " + op->Key() + ": " + e.what());
        throw;
    }
}

Engine::Task<Engine::Scene*> LoadBehindOverlay(ISplashMediator* mediator, std::string sceneName) {
    co_await Engine::EndOfFrame();
    // Waits for the show to complete, so the load begins only once the overlay has had its time to
    // appear.
    co_await mediator->SetSplash(true);
    Engine::Scene* scene = nullptr;
    // C++ does not allow co_await inside a catch handler, so the failure is kept here and the
    // overlay is hidden after the handler ends.
    std::exception_ptr failure;
    try {
        scene = co_await Load(sceneName, Engine::SceneSource::Content, "Failed to load scene ");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await mediator->SetSplash(false);
        // Thrown again only after the hide, so a failed load does not leave the overlay up.
        std::rethrow_exception(failure);
    }
    // Keeps the overlay up for 15 more frames once the scene is loaded.
    co_await Engine::Frames(kFramesBeforeHide);
    co_await mediator->SetSplash(false);
    co_return scene;
}

// The application owns the load: the scene that asked for it goes away in the middle.
template <class F>
auto AsApplicationTask(F&& start) {
    Engine::Application& app = Engine::Application::Current();
    // The scope ends when start() returns, so the task must be created inside that call. The
    // lambdas capture by reference, which holds for the same reason: they run before the caller's
    // arguments go away.
    Engine::Application::OwnerScope owner(app, nullptr);
    return start();
}

}  // namespace

Engine::Task<Engine::Scene*> SceneLoader::LoadRemotableSceneAsync(const std::string& sceneName) {
    return AsApplicationTask([&] { return Load(sceneName, Engine::SceneSource::Content, "Failed to load scene "); });
}

Engine::Task<Engine::Scene*> SceneLoader::LoadRemotableSceneAsync(const std::string& sceneName, Engine::Component* runner) {
    (void)runner;
    return LoadRemotableSceneAsync(sceneName);
}

Engine::Task<Engine::Scene*> SceneLoader::LoadRemotableSceneAsyncWithSplash(const std::string& sceneName) {
    // This method is not a coroutine, so the exception reaches the caller at the call itself and
    // not through the task.
    if (!_mediator) throw std::logic_error("the scene loader has no loader overlay");
    return AsApplicationTask([&] { return LoadBehindOverlay(_mediator, sceneName); });
}

Engine::Task<Engine::Scene*> SceneLoader::LoadAdditiveRemotableSceneAsync(const std::string& sceneName) {
    return AsApplicationTask([&] {
        return Load(sceneName, Engine::SceneSource::Content, "Failed to load additive scene ",
                    Engine::LoadSceneMode::Additive);
    });
}

Engine::Task<void> SceneLoader::UnloadRemotableSceneAsync(Engine::Scene& scene) {
    // The unload is requested right away and scene is not used afterwards; the task only waits for
    // the operation.
    auto op = Engine::Application::Current().Scenes().UnloadScene(scene);
    return AsApplicationTask([&] { return Unload(op); });
}

Engine::Task<Engine::Scene*> SceneLoader::LoadSceneAsync(const std::string& sceneName) {
    // Takes the scene from the built-in source, where the methods above use Content.
    return AsApplicationTask([&] { return Load(sceneName, Engine::SceneSource::BuiltIn, "Failed to load "); });
}

Engine::Task<Engine::Scene*> SceneLoader::LoadSceneAsyncWithSplash(const std::string& sceneName) {
    return LoadSceneAsync(sceneName);
}

}  // namespace GamePlay
