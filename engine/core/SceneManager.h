#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/Scene.h"

namespace Engine {

class Application;

// The state of one scene load. Completes no earlier than the frame after the request.
class SceneLoadOperation {
public:
    bool IsDone() const { return _done; }
    bool Succeeded() const { return _done && _error.empty(); }
    const std::string& Error() const { return _error; }
    const std::string& Key() const { return _key; }
    Scene* GetScene() const { return _scene; }
    // Runs at completion (at once if already complete).
    void OnCompleted(std::function<void()> callback);

private:
    friend class SceneManager;
    void Complete(Scene* scene, std::string error);
    std::string _key;
    bool _done = false;
    std::string _error;
    Scene* _scene = nullptr;
    std::vector<std::function<void()>> _callbacks;
};

enum class SceneSource { BuiltIn, Content };
enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    // Fills a new, not yet activated scene; throws to fail the load.
    using SceneBuilder = std::function<void(Scene&)>;
    using ContentSceneProvider = std::function<void(const std::string& key, Scene&)>;

    explicit SceneManager(Application& app);
    ~SceneManager();

    void RegisterBuiltInScene(const std::string& name, SceneBuilder builder);
    bool HasBuiltInScene(const std::string& name) const;
    void SetContentSceneProvider(ContentSceneProvider provider) { _contentProvider = std::move(provider); }

    // Single mode: on success the current scenes unload (objects kept across loads survive).
    // Additive: the scene joins the loaded ones and the active scene stays as it is.
    std::shared_ptr<SceneLoadOperation> LoadScene(const std::string& nameOrKey, SceneSource source,
                                                  LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads one loaded scene, served like a load (the operation's scene stays null). Fails when
    // the scene is gone by then or is the only one loaded; an active scene that goes hands that
    // role to the first scene left.
    std::shared_ptr<SceneLoadOperation> UnloadScene(Scene& scene);

    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    std::vector<Scene*> LoadedScenes() const;

    // Before a scene's objects are destroyed, and after.
    Event<Scene&> sceneUnloading;
    Event<Scene&> sceneUnloaded;
    Event<Scene&> sceneActivated;

    // Frame phase: completes the loads requested in an earlier frame.
    void ProcessPendingLoads();
    // Destroys every scene (application shutdown).
    void UnloadAll();

private:
    void Unload(std::unique_ptr<Scene> scene);
    struct Pending {
        std::string key;
        SceneSource source;
        uint64_t requestFrame;
        std::shared_ptr<SceneLoadOperation> op;
        LoadSceneMode mode = LoadSceneMode::Single;
        bool unload = false;
        Scene* target = nullptr;  // of an unload; cleared when the scene goes another way
    };
    void Serve(Pending& p);
    void ServeUnload(Pending& p);
    Application& _app;
    std::map<std::string, SceneBuilder> _builtIn;
    ContentSceneProvider _contentProvider;
    std::unique_ptr<Scene> _persistentOwned;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _persistent = nullptr;
    Scene* _active = nullptr;
    std::vector<Pending> _pending;
    std::vector<Pending> _due;  // being served this frame
};

}  // namespace Engine
