/*
 * Queues scene loads and unloads and serves them in a later frame phase, reporting through a
 * shared operation. LoadScene and UnloadScene add to _pending; ProcessPendingLoads moves what is
 * due into _due and serves it in request order. A load builds its scene first, then places it
 * among the loaded ones and activates it. Scenes leave through Unload, which raises the events
 * around the destruction of their objects.
 */
#include "core/SceneManager.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Log.h"

namespace Engine {

void SceneLoadOperation::OnCompleted(std::function<void()> callback) {
    if (_done)
        callback();
    else
        _callbacks.push_back(std::move(callback));
}

void SceneLoadOperation::Complete(Scene* scene, std::string error) {
    _scene = scene;
    _error = std::move(error);
    _done = true;
    // _done is already set and the list is moved out, so a callback that registers another one has
    // it run at once instead of changing the list being walked.
    auto callbacks = std::move(_callbacks);
    _callbacks.clear();
    for (auto& c : callbacks) c();
}

SceneManager::SceneManager(Application& app) : _app(app) {
    // Kept outside _scenes, so a single-mode load does not unload it and LoadedScenes does not
    // list it.
    _persistentOwned = std::make_unique<Scene>("DontDestroyOnLoad");
    _persistent = _persistentOwned.get();
    _persistent->_persistent = true;
    _persistent->_activated = true;
    auto initial = std::make_unique<Scene>("Untitled");
    initial->_activated = true;
    _active = initial.get();
    _scenes.push_back(std::move(initial));
}

SceneManager::~SceneManager() = default;

// Registering a name again replaces its builder.
void SceneManager::RegisterBuiltInScene(const std::string& name, SceneBuilder builder) {
    _builtIn[name] = std::move(builder);
}

bool SceneManager::HasBuiltInScene(const std::string& name) const { return _builtIn.count(name) != 0; }

// Does not check the name here: an unknown one shows up as an error on the operation when the
// request is served.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(const std::string& nameOrKey, SceneSource source,
                                                          LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->_key = nameOrKey;
    // A request made inside a frame is served in the next one; one made between frames, in the next one too.
    uint64_t earliest = _app.Time().frameCount + (_app.InFrame() ? 1 : 0);
    _pending.push_back({nameOrKey, source, earliest, op, mode});
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::UnloadScene(Scene& scene) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->_key = scene.Name();
    uint64_t earliest = _app.Time().frameCount + (_app.InFrame() ? 1 : 0);
    Pending p{scene.Name(), SceneSource::BuiltIn, earliest, op};
    p.unload = true;
    p.target = &scene;
    _pending.push_back(std::move(p));
    return op;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : _scenes) out.push_back(s.get());
    return out;
}

void SceneManager::ProcessPendingLoads() {
    if (_pending.empty()) return;
    uint64_t frame = _app.Time().frameCount;
    std::vector<Pending> later;
    // Requests made while serving go to _pending, so _due does not grow under the loop. A request
    // made inside frame 10 carries 11 and stays in later until then.
    for (auto& p : _pending) (p.requestFrame <= frame ? _due : later).push_back(std::move(p));
    _pending = std::move(later);
    for (size_t i = 0; i < _due.size(); ++i) {
        Pending& p = _due[i];
        if (p.unload)
            ServeUnload(p);
        else
            Serve(p);
    }
    _due.clear();
}

void SceneManager::Serve(Pending& p) {
    // Built while still outside _scenes, so a builder that throws leaves the loaded scenes
    // untouched.
    auto scene = std::make_unique<Scene>(p.key);
    std::string error;
    try {
        if (p.source == SceneSource::BuiltIn) {
            auto it = _builtIn.find(p.key);
            if (it == _builtIn.end()) throw std::runtime_error("no built-in scene named \"" + p.key + "\"");
            it->second(*scene);
        } else {
            if (!_contentProvider) throw std::runtime_error("no content scene provider is set");
            _contentProvider(p.key, *scene);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        p.op->Complete(nullptr, error);
        return;
    }
    Scene* loaded = scene.get();
    if (p.mode == LoadSceneMode::Additive) {
        _scenes.push_back(std::move(scene));
        _app.ActivateScene(*loaded);
        if (loaded->Failed()) {
            // What woke before the failure goes with it; the scenes loaded before stay as they were.
            std::string failure = loaded->Failure();
            auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s.get() == loaded; });
            auto failed = std::move(*it);
            _scenes.erase(it);
            Unload(std::move(failed));
            p.op->Complete(nullptr, failure);
            return;
        }
        sceneActivated.Invoke(*loaded);
        p.op->Complete(loaded, "");
        return;
    }
    // The new scene is in place and active before the old ones unload, so handlers of their unload
    // events already see it through ActiveScene(). It is activated after they are gone.
    auto previous = std::move(_scenes);
    _scenes.clear();
    _scenes.push_back(std::move(scene));
    _active = loaded;
    for (auto& old : previous) Unload(std::move(old));
    _app.ActivateScene(*loaded);
    if (loaded->Failed()) {
        // Nothing of it may go on running: what woke before the failure goes with the scene,
        // and an empty scene takes its place so objects made afterwards have a home.
        std::string failure = loaded->Failure();
        auto failed = std::move(_scenes.back());
        _scenes.clear();
        auto empty = std::make_unique<Scene>(p.key);
        empty->_activated = true;
        _active = empty.get();
        _scenes.push_back(std::move(empty));
        Unload(std::move(failed));
        p.op->Complete(nullptr, failure);
        return;
    }
    sceneActivated.Invoke(*loaded);
    p.op->Complete(loaded, "");
}

void SceneManager::ServeUnload(Pending& p) {
    // A target cleared by Unload matches nothing and ends as "not loaded". So does the persistent
    // scene, which is not in _scenes.
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return p.target && s.get() == p.target; });
    if (it == _scenes.end()) {
        p.op->Complete(nullptr, "the scene \"" + p.key + "\" is not loaded");
        return;
    }
    // Refused because ActiveScene() needs a scene to return.
    if (_scenes.size() == 1) {
        p.op->Complete(nullptr, "the scene \"" + p.key + "\" is the only one loaded");
        return;
    }
    auto owned = std::move(*it);
    _scenes.erase(it);
    // Hands over the active role before the scene is freed, so _active does not point at freed
    // memory.
    if (_active == owned.get()) _active = _scenes.front().get();
    Unload(std::move(owned));
    p.op->Complete(nullptr, "");
}

void SceneManager::Unload(std::unique_ptr<Scene> scene) {
    // An unload still asked for must not find another scene at this address later.
    for (auto* list : {&_pending, &_due})
        for (Pending& p : *list)
            if (p.target == scene.get()) p.target = nullptr;
    sceneUnloading.Invoke(*scene);
    // RootObjects gives a copy, so the scene's own list may change as objects are destroyed. The
    // scene itself lives until after sceneUnloaded, whose handlers receive it.
    for (GameObject* root : scene->RootObjects()) _app.DestroyNow(*root);
    sceneUnloaded.Invoke(*scene);
    scene.reset();
}

void SceneManager::UnloadAll() {
    auto scenes = std::move(_scenes);
    _scenes.clear();
    for (auto& s : scenes) Unload(std::move(s));
    // The persistent scene goes last, and _persistent stays valid until its unload has finished.
    // ActiveScene() and PersistentScene() must not be called after this method.
    if (_persistentOwned) Unload(std::move(_persistentOwned));
    _persistent = nullptr;
    _active = nullptr;
}

}  // namespace Engine
