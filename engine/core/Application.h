#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Event.h"
#include "core/FramePacer.h"
#include "core/Keyboard.h"
#include "core/Object.h"
#include "core/SceneManager.h"
#include "core/Subscription.h"

namespace Engine {

class Component;
class GameObject;
class Scene;
struct CapturedOwner;
struct RandomSource;

// The phases of one frame, in the order they run. This enum is the one place the order is
// written down; Application::Step follows it. The four physics phases repeat once per fixed step.
enum class FramePhase : int {
    Time,             // deltas, keyboard edges cleared
    Input,            // events read, actions and UI pointer callbacks fire
    SceneActivation,  // finished loads become active; creation, enable, then start callbacks
    PhysicsTasks,     // per step: physics-step task continuations
    FixedUpdate,      // per step: FixedUpdate callbacks
    PhysicsWorld,     // per step: the world steps
    PhysicsContacts,  // per step: buffered trigger and contact callbacks
    FrameTasks,       // frame task continuations (scaled delays, frame waits, per-frame wait-until)
    Update,           // Update callbacks
    LateUpdate,       // LateUpdate callbacks
    Tweens,
    Animation,        // clip events fire here
    UI,               // the UI on its own unscaled clock
    Render,           // skipped headless unless a screenshot is wanted
    EndOfFrame,       // end-of-frame continuations
    Destruction,      // deferred destruction
    Count
};
const char* FramePhaseName(FramePhase phase);

struct TimeState {
    double time = 0.0;          // scaled seconds since start
    double unscaledTime = 0.0;  // real (or fixed-clock) seconds since start
    double fixedTime = 0.0;     // scaled seconds of completed physics steps
    float deltaTime = 0.f;
    float unscaledDeltaTime = 0.f;
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    uint64_t frameCount = 0;    // frames completed before this one
    bool inFixedStep = false;
    double fixedAccumulator = 0.0;
};

struct ApplicationConfig {
    bool headless = true;
    // Headless frames advance the clock by exactly this much.
    float headlessFrameDelta = 1.f / 60.f;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string title = "clawdrop";
};

// Base for engine services owned by the application (physics world, tween runner, ...).
class Service {
public:
    virtual ~Service() = default;
};

// One running game: the frame loop, time, scenes, services. One exists at a time;
// Current() reaches it from anywhere on the main thread.
class Application {
public:
    explicit Application(ApplicationConfig config = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& Current();
    static Application* CurrentOrNull();

    const ApplicationConfig& Config() const { return _config; }
    bool Headless() const { return _config.headless; }
    TimeState& Time() { return _time; }
    SceneManager& Scenes() { return *_scenes; }
    Keyboard& GetKeyboard() { return _keyboard; }
    // This run's random source (Random reads it).
    RandomSource& Randomness() { return *_random; }

    // A service is made on first use and lives until the application ends.
    template <class T>
    T& GetService() {
        auto it = _services.find(typeid(T));
        if (it != _services.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        _services.emplace(typeid(T), std::move(owned));
        _serviceOrder.push_back(typeid(T));
        return ref;
    }
    template <class T>
    T* FindService() {
        auto it = _services.find(typeid(T));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Hooks run in their phase by ascending order, then registration order. Disposing the token
    // removes the hook (safe after the application is gone); a hook may remove itself or others.
    Subscription AddHook(FramePhase phase, std::function<void()> hook, int order = 0);

    // Runs one frame. Headless: the fixed clock; window: the real clock since the last frame.
    void Step();
    // Runs one frame with the given unscaled delta (tests and tools).
    void StepWithDelta(float unscaledDelta);
    void RunFrames(int frames);
    // Runs until Quit, the frame limit or the simulated-seconds limit (<= 0: no limit).
    void Run(int64_t maxFrames = -1, double maxSeconds = -1.0);
    void Quit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetVSyncCount(int count) { _vSyncCount = count; }
    int VSyncCount() const { return _vSyncCount; }
    // The wall-clock times between the frames of a window run (nothing headless).
    const FrameTimeStats& FrameTimes() const { return _frameTimes; }
    // Render phase hooks run headless only while this is set (screenshots).
    void SetRenderWanted(bool wanted) { _renderWanted = wanted; }
    bool RenderWanted() const { return !_config.headless || _renderWanted; }
    FramePhase CurrentPhase() const { return _phase; }
    // True between the start and the end of a Step.
    bool InFrame() const { return _inFrame; }

    // Who owns what starts now: the component whose callback is running (null outside one) and
    // its scene (null: the application). Tasks take both; a component's tasks end with it.
    Scene* CurrentOwner() const { return _owner; }
    Component* CurrentComponent() const { return _ownerComponent; }
    class OwnerScope {
    public:
        // The scene (or, with null, the application) owns what starts inside; no component does.
        OwnerScope(Application& app, Scene* owner);
        // The component and its scene own what starts inside.
        OwnerScope(Application& app, Component& owner);
        // An owner captured earlier; a component destroyed since leaves its scene as owner.
        OwnerScope(Application& app, const CapturedOwner& owner);
        ~OwnerScope() {
            _app._owner = _previous;
            _app._ownerComponent = _previousComponent;
        }
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        Application& _app;
        Scene* _previous;
        Component* _previousComponent;
    };

    // While a batch is open, new live components wait; closing the outermost batch runs their
    // creation and enable steps together, lowest ExecutionOrder first. Template instantiation
    // opens one so a whole tree is built before any of it wakes.
    void BeginBatch() { ++_batchDepth; }
    void EndBatch();
    class Batch {
    public:
        explicit Batch(Application& app) : _app(app) { app.BeginBatch(); }
        ~Batch() { _app.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Application& _app;
    };

    Event<GameObject&, int> layerChanged;  // object, previous layer
    Event<> shuttingDown;                  // before scenes and services go

    // Engine internals used by GameObject and SceneManager.
    void ActivateSubtree(GameObject& root);
    void DeactivateSubtree(GameObject& root);
    void ComponentAttached(Component& component);
    void ComponentEnabledChanged(Component& component);
    void ActivateScene(Scene& scene);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void QueueDestroy(GameObject& object);
    void QueueDestroy(Component& component);
    void RunPendingStarts();
    size_t LiveComponentCount() const { return _live.size(); }
    // A transform that a component's LateUpdate waits on has changed.
    void MarkMoved(Component& component);

private:
    void RunPhase(FramePhase phase);
    void RunFrame(float unscaledDelta);
    void WakeAll(std::vector<Component*>& components);
    void Wake(Component& c);
    void MergeNewLive();
    void LearnIdlePhase(Component& c, int list);
    void PurgeIdleClasses(int list);
    void SetRunnable(int list, size_t slot, bool runnable);
    // Calls the step on the started, active and enabled components of its phase list, in order.
    void RunComponentStep(int list, void (Component::*step)(), const char* stepName);
    void Call(Component& c, void (Component::*step)(), const char* stepName);
    void ProcessDestroyQueue();
    void AddToLive(Component& c);
    void RemoveFromLive(Component& c);
    void Disable(Component& c);
    // The one end of a component: marked destroyed, told, its owned work dropped, out of the lists.
    void EndComponent(Component& c);
    void DestroyComponents(const std::vector<Handle<Component>>& components);

    struct HookTarget;
    void RemoveHook(uint64_t id);
    struct Hook {
        uint64_t id;
        int order;
        std::function<void()> fn;
        bool removed = false;
    };
    ApplicationConfig _config;
    TimeState _time;
    Keyboard _keyboard;
    std::unique_ptr<RandomSource> _random;
    std::unique_ptr<SceneManager> _scenes;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> _services;
    std::vector<std::type_index> _serviceOrder;
    std::array<std::vector<std::shared_ptr<Hook>>, static_cast<size_t>(FramePhase::Count)> _hooks;
    bool _hooksHaveHoles = false;
    bool _inFrame = false;
    uint64_t _nextHook = 0;
    std::shared_ptr<HookTarget> _hookTarget;
    FramePhase _phase = FramePhase::Time;
    Scene* _owner = nullptr;
    Component* _ownerComponent = nullptr;
    int _batchDepth = 0;
    std::vector<Handle<Component>> _batchQueue;
    std::vector<Component*> _live;     // sorted by ExecutionOrder; null slots compacted between phases
    std::vector<Component*> _newLive;  // merged into _live at the next phase boundary
    // Per frame step, the live components (in _live's order) whose class may override it.
    std::array<std::vector<Component*>, 3> _phaseLists;
    // One bit per slot of each phase list: called this frame. Components waiting for a move
    // are off until they move, so a resting pile costs its LateUpdate nothing.
    std::array<std::vector<uint64_t>, 3> _phaseRunnable;
    // What a class was seen not to override, learned from its first instance called: its other
    // instances (above all the pooled ones that never start) then leave the phase lists unasked.
    std::unordered_map<const std::type_info*, uint8_t> _idlePhasesByClass;
    std::array<bool, 3> _phaseListLearned{};  // a class of the list found idle since its last purge
    bool _liveHasHoles = false;  // in _live or a phase list
    std::vector<Handle<Component>> _pendingStart;
    std::vector<Handle<GameObject>> _destroyObjects;
    std::vector<Handle<Component>> _destroyComponents;
    int _targetFrameRate = -1;
    int _vSyncCount = 1;
    bool _renderWanted = false;
    bool _quit = false;
    std::chrono::steady_clock::time_point _lastFrame;
    bool _haveLastFrame = false;
    FramePacer _pacer;
    FrameTimeStats _frameTimes;
};

// The owner at the moment a handler was added, for callbacks that run later (input actions,
// bus handlers): the component is held weakly, so one destroyed since leaves its scene.
struct CapturedOwner {
    Scene* scene = nullptr;
    Handle<Component> component;
    static CapturedOwner Current();
};

// Short reads of the current application's clock.
namespace Time {
float DeltaTime();  // the fixed step inside physics phases
float UnscaledDeltaTime();
float FixedDeltaTime();
float TimeScale();
void SetTimeScale(float scale);
double TimeSinceStart();
double UnscaledTime();
uint64_t FrameCount();
}  // namespace Time

}  // namespace Engine
