/*
 * Runs the frame loop and the life cycle of components. RunFrame drives the phases in a fixed
 * order, with component steps going through RunComponentStep and hooks through RunPhase. Wake puts
 * a component in _newLive and queues its Start; MergeNewLive later moves it into _live and the
 * phase lists, where one bit per slot says whether to run it. Destruction leaves null slots for
 * the next merge to sweep out, so lists do not shift while steps run. The start, batch and destroy
 * queues hold handles, because callbacks may destroy what is queued.
 */
#include "core/Application.h"
#include "core/ScratchVector.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"

namespace Engine {

namespace {
Application* g_current = nullptr;

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    root.VisitHierarchy(true, [&](const GameObject& g) {
        out.push_back(const_cast<GameObject*>(&g));
        return true;
    });
}
}  // namespace

const char* FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Time: return "Time";
        case FramePhase::Input: return "Input";
        case FramePhase::SceneActivation: return "SceneActivation";
        case FramePhase::PhysicsTasks: return "PhysicsTasks";
        case FramePhase::FixedUpdate: return "FixedUpdate";
        case FramePhase::PhysicsWorld: return "PhysicsWorld";
        case FramePhase::PhysicsContacts: return "PhysicsContacts";
        case FramePhase::FrameTasks: return "FrameTasks";
        case FramePhase::Update: return "Update";
        case FramePhase::LateUpdate: return "LateUpdate";
        case FramePhase::Tweens: return "Tweens";
        case FramePhase::Animation: return "Animation";
        case FramePhase::UI: return "UI";
        case FramePhase::Render: return "Render";
        case FramePhase::EndOfFrame: return "EndOfFrame";
        case FramePhase::Destruction: return "Destruction";
        case FramePhase::Count: break;
    }
    return "?";
}

Application::Application(ApplicationConfig config) : _config(std::move(config)) {
    if (g_current) throw std::logic_error("only one Application may exist at a time");
    // Set before the members below are made, so Current() already works inside their constructors.
    g_current = this;
    _random = std::make_unique<RandomSource>();
    _scenes = std::make_unique<SceneManager>(*this);
    _hookTarget = std::make_shared<HookTarget>(*this);
}

// Scenes are unloaded while the services still exist, since a component's OnDisable or OnDestroy
// may use them. Services then go in reverse of _serviceOrder. The current pointer is cleared last,
// so Current() works during all of this.
Application::~Application() {
    shuttingDown.Invoke();
    _scenes->UnloadAll();
    for (auto it = _serviceOrder.rbegin(); it != _serviceOrder.rend(); ++it) _services.erase(*it);
    _scenes.reset();
    _hookTarget.reset();
    g_current = nullptr;
}

Application& Application::Current() {
    if (!g_current) throw std::logic_error("no Application is running");
    return *g_current;
}

Application* Application::CurrentOrNull() { return g_current; }

struct Application::HookTarget final : detail::SubscriptionTarget {
    explicit HookTarget(Application& a) : app(a) {}
    void Unsubscribe(uint64_t id) override { app.RemoveHook(id); }
    // A hook marked as removed no longer counts, even while it still sits in its list.
    bool IsSubscribed(uint64_t id) const override {
        for (auto& list : app._hooks)
            for (auto& h : list)
                if (h->id == id && !h->removed) return true;
        return false;
    }
    Application& app;
};

Subscription Application::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    auto& list = _hooks.at(static_cast<size_t>(phase));
    auto h = std::make_shared<Hook>(Hook{++_nextHook, order, std::move(hook)});
    // A new hook goes after those of equal order, so equals run in the order they were added: 0
    // and 10 plus another 0 gives old 0, new 0, 10.
    auto pos = std::upper_bound(list.begin(), list.end(), order,
                                [](int o, const std::shared_ptr<Hook>& x) { return o < x->order; });
    list.insert(pos, std::move(h));
    return Subscription(_hookTarget, _nextHook);
}

void Application::RemoveHook(uint64_t id) {
    for (auto& list : _hooks)
        for (auto& h : list)
            if (h->id == id && !h->removed) {
                // Only marked, because a hook may remove itself or another while RunPhase is
                // walking the list. RunPhase erases the marked ones after its walk.
                h->removed = true;
                _hooksHaveHoles = true;
                return;
            }
}

Application::OwnerScope::OwnerScope(Application& app, Scene* owner)
    : _app(app), _previous(app._owner), _previousComponent(app._ownerComponent) {
    app._owner = owner;
    app._ownerComponent = nullptr;
}

Application::OwnerScope::OwnerScope(Application& app, Component& owner)
    : _app(app), _previous(app._owner), _previousComponent(app._ownerComponent) {
    app._owner = owner.GetScene();
    app._ownerComponent = &owner;
}

Application::OwnerScope::OwnerScope(Application& app, const CapturedOwner& owner)
    : _app(app), _previous(app._owner), _previousComponent(app._ownerComponent) {
    // While the component lives, its present scene counts, which may differ from the captured one.
    // Once it is gone, the captured scene stands in and no component owns the work.
    Component* component = owner.component.Get();
    app._owner = component ? component->GetScene() : owner.scene;
    app._ownerComponent = component;
}

CapturedOwner CapturedOwner::Current() {
    Application* app = Application::CurrentOrNull();
    if (!app) return {};
    return CapturedOwner{app->CurrentOwner(), Handle<Component>(app->CurrentComponent())};
}

void Application::RunPhase(FramePhase phase) {
    _phase = phase;
    auto& list = _hooks[static_cast<size_t>(phase)];
    for (size_t i = 0; i < list.size(); ++i) {
        // The shared copy keeps the hook alive while it runs. Index and size are read afresh each
        // time because a hook may add others, which can reallocate the list.
        std::shared_ptr<Hook> h = list[i];
        if (!h->removed) h->fn();
    }
    if (_hooksHaveHoles) {
        // Sweeps the lists of all phases, as a hook may have removed one that belongs to another
        // phase.
        for (auto& l : _hooks) l.erase(std::remove_if(l.begin(), l.end(), [](auto& h) { return h->removed; }), l.end());
        _hooksHaveHoles = false;
    }
}

void Application::Step() {
    if (_config.headless) {
        RunFrame(_config.headlessFrameDelta);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    using Interval = std::chrono::steady_clock::duration;
    // The pacer limits the rate only with a positive target and vertical sync off: a target of 50
    // gives an interval of 20 ms. Otherwise the interval is zero.
    _pacer.SetInterval(_targetFrameRate > 0 && _vSyncCount == 0
                           ? std::chrono::duration_cast<Interval>(std::chrono::duration<double>(1.0 / _targetFrameRate))
                           : Interval::zero());
    auto due = _pacer.Due(now);
    if (now < due) {
        std::this_thread::sleep_until(due);
        now = std::chrono::steady_clock::now();
    }
    _pacer.FrameStarted(now);
    // The first frame has nothing to measure from, so it counts as 1/60 s and stays out of the
    // frame time statistics.
    float dt = _haveLastFrame ? std::chrono::duration<float>(now - _lastFrame).count() : 1.f / 60.f;
    if (_haveLastFrame) _frameTimes.Add(std::chrono::duration<double>(now - _lastFrame).count());
    _lastFrame = now;
    _haveLastFrame = true;
    RunFrame(dt);
}

void Application::StepWithDelta(float unscaledDelta) { RunFrame(unscaledDelta); }

void Application::RunFrames(int frames) {
    for (int i = 0; i < frames && !_quit; ++i) Step();
}

// A negative maxFrames or a maxSeconds of 0 or less means no such limit. The time limit compares
// unscaled game time, the sum of clamped frame deltas, and not the wall clock. The 1e-9 absorbs
// rounding in that sum.
void Application::Run(int64_t maxFrames, double maxSeconds) {
    int64_t frames = 0;
    while (!_quit) {
        if (maxFrames >= 0 && frames >= maxFrames) break;
        if (maxSeconds > 0 && _time.unscaledTime >= maxSeconds - 1e-9) break;
        Step();
        ++frames;
    }
}

void Application::RunFrame(float unscaledDelta) {
    _inFrame = true;
    _phase = FramePhase::Time;
    // A long stall is cut to maximumDeltaTime, which also bounds the fixed steps one frame can add
    // to the loop below. A negative delta becomes 0.
    _time.unscaledDeltaTime = std::clamp(unscaledDelta, 0.f, _time.maximumDeltaTime);
    _time.deltaTime = _time.unscaledDeltaTime * _time.timeScale;
    _time.unscaledTime += _time.unscaledDeltaTime;
    _time.time += _time.deltaTime;
    _keyboard.BeginFrame();
    RunPhase(FramePhase::Time);

    RunPhase(FramePhase::Input);

    _phase = FramePhase::SceneActivation;
    _scenes->ProcessPendingLoads();
    RunPhase(FramePhase::SceneActivation);
    // Components woken by the scene loads get their Start here, ahead of the first fixed step.
    RunPendingStarts();

    if (_time.timeScale > 0.f) _time.fixedAccumulator += _time.deltaTime;
    const double step = _time.fixedDeltaTime;
    // The remainder carries over to the next frame: with a step of 0.02 and a delta of 0.05, two
    // steps run and 0.01 is left. The 1e-7 accepts a sum that rounding left just short of a step.
    // The time scale is tested each turn, so a step that sets it to 0 stops the loop.
    while (_time.timeScale > 0.f && _time.fixedAccumulator >= step - 1e-7) {
        _time.fixedAccumulator -= step;
        // While this is set, Time::DeltaTime returns the fixed step, so code shared by both kinds
        // of update gets the right value.
        _time.inFixedStep = true;
        RunPhase(FramePhase::PhysicsTasks);
        RunPendingStarts();
        _phase = FramePhase::FixedUpdate;
        RunComponentStep(Component::kFixedUpdatePhase, &Component::FixedUpdate, "FixedUpdate");
        RunPhase(FramePhase::FixedUpdate);
        RunPhase(FramePhase::PhysicsWorld);
        // Advanced after the PhysicsWorld hooks and before the PhysicsContacts ones, so the latter
        // see the new fixed time.
        _time.fixedTime += step;
        RunPhase(FramePhase::PhysicsContacts);
        _time.inFixedStep = false;
    }

    RunPhase(FramePhase::FrameTasks);
    RunPendingStarts();
    _phase = FramePhase::Update;
    RunComponentStep(Component::kUpdatePhase, &Component::Update, "Update");
    RunPhase(FramePhase::Update);
    _phase = FramePhase::LateUpdate;
    RunComponentStep(Component::kLateUpdatePhase, &Component::LateUpdate, "LateUpdate");
    RunPhase(FramePhase::LateUpdate);

    RunPhase(FramePhase::Tweens);
    RunPhase(FramePhase::Animation);
    RunPhase(FramePhase::UI);
    if (RenderWanted()) RunPhase(FramePhase::Render);
    RunPhase(FramePhase::EndOfFrame);

    _phase = FramePhase::Destruction;
    ProcessDestroyQueue();
    RunPhase(FramePhase::Destruction);

    ++_time.frameCount;
    _inFrame = false;
}

// Runs one callback with its component as the current owner. Whatever it throws is logged and goes
// no further, so one failing component does not cut the frame short for the others.
void Application::Call(Component& c, void (Component::*step)(), const char* stepName) {
    OwnerScope owner(*this, c);
    try {
        (c.*step)();
    } catch (const std::exception& e) {
        Log::Error(c.TypeName() + "." + stepName + " on \"" + c.gameObject().Name() + "\": " + e.what());
    } catch (...) {
        Log::Error(c.TypeName() + "." + stepName + " on \"" + c.gameObject().Name() + "\": unknown exception");
    }
}

// Brings the lists up to date between steps: drops null slots, files the newly woken components by
// execution order, then renumbers the slots and rebuilds the runnable bits. It must not run while
// a step walks a list, as it moves slots.
void Application::MergeNewLive() {
    if (!_liveHasHoles && _newLive.empty()) return;
    if (_liveHasHoles) {
        _live.erase(std::remove(_live.begin(), _live.end(), nullptr), _live.end());
        for (auto& list : _phaseLists) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        _liveHasHoles = false;
    }
    static_assert(Component::kFramePhaseLists == std::tuple_size_v<decltype(_phaseLists)>);
    // Each list is kept sorted the same way, so a phase list is always _live's order filtered.
    auto insertByOrder = [](std::vector<Component*>& list, Component* c, int order) {
        auto pos = std::upper_bound(list.begin(), list.end(), order,
                                    [](int o, Component* x) { return o < x->ExecutionOrder(); });
        list.insert(pos, c);
    };
    for (Component* c : _newLive) {
        // Null when the component was destroyed before this merge could take it in.
        if (!c) continue;
        c->_inNewLiveList = false;
        // A phase that earlier instances showed to be idle for this class is skipped from the
        // start, so the component does not enter that list.
        if (auto known = _idlePhasesByClass.find(&typeid(*c)); known != _idlePhasesByClass.end())
            c->_idlePhases |= known->second;
        int order = c->ExecutionOrder();
        insertByOrder(_live, c, order);
        c->_inLiveList = true;
        for (size_t p = 0; p < _phaseLists.size(); ++p)
            if (!(c->_idlePhases & (1u << p))) insertByOrder(_phaseLists[p], c, order);
    }
    _newLive.clear();
    // Slots move when the list changes; each component knows its own so it leaves in O(1).
    for (size_t i = 0; i < _live.size(); ++i) _live[i]->_liveIndex = i;
    for (size_t p = 0; p < _phaseLists.size(); ++p) {
        std::vector<uint64_t>& runnable = _phaseRunnable[p];
        // The division rounds up to whole words: 65 components need two, and slot 64 is bit 0 of
        // the second.
        runnable.assign((_phaseLists[p].size() + 63) / 64, 0);
        for (size_t i = 0; i < _phaseLists[p].size(); ++i) {
            Component* c = _phaseLists[p][i];
            c->_phaseSlot[p] = static_cast<uint32_t>(i);
            // Clear only for a late component that waits for movement and has not been marked as
            // moved since its last run.
            if (p != Component::kLateUpdatePhase || !c->_lateAfterMoves || c->_lateDue)
                runnable[i / 64] |= uint64_t{1} << (i % 64);
        }
    }
}

void Application::SetRunnable(int list, size_t slot, bool runnable) {
    // Slot 70 is bit 6 of word 1.
    uint64_t& word = _phaseRunnable[static_cast<size_t>(list)][slot / 64];
    const uint64_t bit = uint64_t{1} << (slot % 64);
    word = runnable ? word | bit : word & ~bit;
}

void Application::MarkMoved(Component& c) {
    if (c._lateDue || c._destroyed) return;
    c._lateDue = true;
    // A component that has no slot yet is remembered by _lateDue alone, and MergeNewLive sets its
    // bit when it gives it one.
    const uint32_t slot = c._phaseSlot[Component::kLateUpdatePhase];
    if (slot != Component::kNoSlot) SetRunnable(Component::kLateUpdatePhase, slot, true);
}

void Application::AddToLive(Component& c) {
    // The index counts within _newLive until the merge, and within _live afterwards;
    // _inNewLiveList and _inLiveList tell which holds.
    c._liveIndex = _newLive.size();
    c._inNewLiveList = true;
    _newLive.push_back(&c);
}

// Puts null in the slots instead of erasing them, so the other components' slots stay right, even
// for a step loop in progress. The next merge closes the gaps.
void Application::RemoveFromLive(Component& c) {
    if (c._inLiveList) {
        _live[c._liveIndex] = nullptr;
        _liveHasHoles = true;
        c._inLiveList = false;
    }
    for (size_t p = 0; p < _phaseLists.size(); ++p)
        if (c._phaseSlot[p] != Component::kNoSlot) {
            _phaseLists[p][c._phaseSlot[p]] = nullptr;
            SetRunnable(static_cast<int>(p), c._phaseSlot[p], false);
            c._phaseSlot[p] = Component::kNoSlot;
        }
    if (c._inNewLiveList) {
        _newLive[c._liveIndex] = nullptr;
        c._inNewLiveList = false;
    }
}

void Application::LearnIdlePhase(Component& c, int list) {
    // typeid gives the object's actual class, so a subclass with a step of its own is not counted
    // as idle along with its base.
    uint8_t& known = _idlePhasesByClass[&typeid(c)];
    if (known & (1u << list)) return;
    known |= static_cast<uint8_t>(1u << list);
    // Makes the next RunComponentStep purge the other instances of the class from this list.
    _phaseListLearned[static_cast<size_t>(list)] = true;
}

void Application::PurgeIdleClasses(int list) {
    _phaseListLearned[static_cast<size_t>(list)] = false;
    const unsigned idleBit = 1u << list;
    std::vector<Component*>& components = _phaseLists[static_cast<size_t>(list)];
    const std::type_info* lastClass = nullptr;
    bool lastIdle = false;
    for (size_t i = 0; i < components.size(); ++i) {
        Component*& c = components[i];
        if (!c) continue;
        const std::type_info* cls = &typeid(*c);
        // Looks a class up only when it differs from the one before, so a run of equal classes
        // costs one lookup.
        if (cls != lastClass) {
            auto known = _idlePhasesByClass.find(cls);
            lastClass = cls;
            lastIdle = known != _idlePhasesByClass.end() && (known->second & idleBit);
        }
        if (!lastIdle) continue;
        c->_idlePhases |= static_cast<uint8_t>(idleBit);
        c->_phaseSlot[static_cast<size_t>(list)] = Component::kNoSlot;
        // c is a reference to the slot itself, so it is cleared only after its last use as a
        // component. With _phaseSlot already reset, RemoveFromLive will not touch this slot later,
        // when it may belong to another component.
        c = nullptr;
        SetRunnable(list, i, false);
        _liveHasHoles = true;
    }
}

void Application::RunComponentStep(int list, void (Component::*step)(), const char* stepName) {
    // Components that wake during the steps below wait in _newLive and are first seen by the next
    // call of this method.
    MergeNewLive();
    if (_phaseListLearned[static_cast<size_t>(list)]) PurgeIdleClasses(list);
    // Only MergeNewLive grows the lists, so slots stay put while the steps run; a component
    // destroyed meanwhile leaves a null slot.
    std::vector<Component*>& components = _phaseLists[static_cast<size_t>(list)];
    const std::vector<uint64_t>& runnable = _phaseRunnable[static_cast<size_t>(list)];
    const unsigned idleBit = 1u << list;
    const bool lateList = list == Component::kLateUpdatePhase;
    const size_t n = components.size();
    for (size_t word = 0; word * 64 < n; ++word) {
        // Read afresh after each call: a step may make a later component due this frame.
        for (unsigned from = 0; from < 64;) {
            // Finds the next set bit at or after from: with bits 1 and 3 set, the turns give 1,
            // then 3, then stop. A late component made due at a slot already passed keeps its bit
            // for the next frame. The loop keeps from below 64, since a shift by 64 would be
            // undefined.
            const uint64_t ahead = runnable[word] >> from;
            if (!ahead) break;
            const unsigned bit = from + static_cast<unsigned>(std::countr_zero(ahead));
            from = bit + 1;
            const size_t i = word * 64 + bit;
            Component* c = components[i];
            // A component that has not started keeps its bit and is tried again next time.
            if (!c || !c->_started) continue;
            if (!c->IsActiveAndEnabled()) {
                // Enabling it again makes it due.
                if (lateList && c->_lateAfterMoves) {
                    c->_lateDue = false;
                    SetRunnable(list, i, false);
                }
                continue;
            }
            Call(*c, step, stepName);
            // The slot was nulled by RemoveFromLive, so the component was destroyed during its own
            // step and c must not be used any more.
            if (components[i] != c) continue;
            // The call itself marked this phase as idle. The component leaves this one list but
            // stays in _live and in its other phases.
            if (c->_idlePhases & idleBit) {
                components[i] = nullptr;
                SetRunnable(list, i, false);
                c->_phaseSlot[static_cast<size_t>(list)] = Component::kNoSlot;
                _liveHasHoles = true;
                LearnIdlePhase(*c, list);
            } else if (lateList && c->_lateAfterMoves) {
                // Cleared after the call, so moves made during its own step do not make it due
                // again.
                c->_lateDue = false;
                SetRunnable(list, i, false);
            }
        }
    }
}

// Takes a component as far as its state allows: Awake once, OnEnable for each switch to enabled,
// and a place in the start queue. Each flag is set before its callback, so a nested Wake from
// inside that callback does not deliver it twice.
void Application::Wake(Component& c) {
    if (c._destroyed || !c._owner->ActiveInHierarchy()) return;
    Scene* scene = c.GetScene();
    if (!scene || !scene->IsActivated() || scene->Failed()) return;
    if (!c._awoken) {
        c._awoken = true;
        AddToLive(c);
        Call(c, &Component::Awake, "Awake");
    }
    // The state is tested again because Awake may have disabled the component or deactivated its
    // object.
    if (c._enabled && !c._enableDelivered && !c._destroyed && c._owner->ActiveInHierarchy()) {
        c._enableDelivered = true;
        Call(c, &Component::OnEnable, "OnEnable");
        // Being enabled counts as a move, which gives the component one late step before anything
        // has moved.
        if (c._lateAfterMoves) MarkMoved(c);
    }
    if (!c._started && !c._startQueued && c._enableDelivered) {
        c._startQueued = true;
        _pendingStart.emplace_back(&c);
    }
}

void Application::WakeAll(std::vector<Component*>& components) {
    // Stable by execution order. std::stable_sort would borrow a heap buffer on every activation.
    auto earlier = [](Component* a, Component* b) { return a->ExecutionOrder() < b->ExecutionOrder(); };
    if (!std::is_sorted(components.begin(), components.end(), earlier)) {
        ScratchVector<std::pair<Component*, size_t>> keyed;
        for (size_t i = 0; i < components.size(); ++i) keyed->emplace_back(components[i], i);
        // The first position breaks ties: orders 5, 0, 5 come out as the 0 and then both 5s in the
        // sequence they had.
        std::sort(keyed->begin(), keyed->end(), [&](const auto& a, const auto& b) {
            return earlier(a.first, b.first) || (!earlier(b.first, a.first) && a.second < b.second);
        });
        for (size_t i = 0; i < components.size(); ++i) components[i] = (*keyed)[i].first;
    }
    // A creation step may destroy or deactivate later entries; handles tell.
    ScratchVector<Handle<Component>> handles;
    handles->assign(components.begin(), components.end());
    for (auto& h : *handles)
        if (Component* c = h.Get()) Wake(*c);
}

void Application::ComponentAttached(Component& component) {
    GameObject& owner = component.gameObject();
    Scene* scene = owner.GetScene();
    // Nothing is lost here: ActivateScene or ActivateSubtree collects the component once its scene
    // or object is switched on.
    if (!scene || !scene->IsActivated() || !owner.ActiveInHierarchy()) return;
    if (_batchDepth > 0) {
        _batchQueue.emplace_back(&component);
        return;
    }
    Wake(component);
}

void Application::EndBatch() {
    if (_batchDepth <= 0) throw std::logic_error("EndBatch without BeginBatch");
    if (--_batchDepth > 0) return;
    ScratchVector<Handle<Component>> queued;
    // Only the outermost end gets this far. The queue is swapped out first because woken
    // components may open batches of their own and fill it again.
    queued->swap(_batchQueue);
    ScratchVector<Component*> list;
    for (auto& h : *queued)
        if (Component* c = h.Get()) list->push_back(c);
    WakeAll(*list);
}

void Application::ComponentEnabledChanged(Component& c) {
    Scene* scene = c.GetScene();
    // A component that has not awoken is left alone, because Wake reads _enabled itself when its
    // turn comes.
    if (!scene || !scene->IsActivated() || !c._owner->ActiveInHierarchy() || !c._awoken || c._destroyed) return;
    if (c._enabled && !c._enableDelivered) {
        Wake(c);
    } else if (!c._enabled && c._enableDelivered) {
        c._enableDelivered = false;
        Call(c, &Component::OnDisable, "OnDisable");
    }
}

void Application::ActivateSubtree(GameObject& root) {
    ScratchVector<Component*> woken;
    // Flags first, so a creation step already sees its whole subtree active.
    ScratchVector<GameObject*> newlyActive;
    struct Walk {
        static void Run(GameObject& g, bool parentActive, std::vector<GameObject*>& out) {
            bool active = g.ActiveSelf() && parentActive;
            if (active == g.ActiveInHierarchy()) {
                // Already active, so the objects below it have the right flags and the walk can
                // stop.
                if (!active) return;
            }
            bool changed = active != g.ActiveInHierarchy();
            g._activeInHierarchy = active;
            if (!active) return;
            if (changed) out.push_back(&g);
            for (Transform* c : g.transform().Children()) Run(c->gameObject(), true, out);
        }
    };
    bool parentActive = !root.transform().Parent() || root.transform().Parent()->gameObject().ActiveInHierarchy();
    Walk::Run(root, parentActive, *newlyActive);
    Scene* scene = root.GetScene();
    // The flags are set even in a scene that is not activated; the callbacks then come from
    // ActivateScene.
    if (!scene || !scene->IsActivated()) return;
    for (GameObject* g : *newlyActive)
        for (auto& c : g->_components)
            if (!c->_destroyed) woken->push_back(c.get());
    if (_batchDepth > 0) {
        for (Component* c : *woken) _batchQueue.emplace_back(c);
        return;
    }
    WakeAll(*woken);
}

void Application::DeactivateSubtree(GameObject& root) {
    ScratchVector<GameObject*> changed;
    struct Walk {
        static void Run(GameObject& g, std::vector<GameObject*>& out) {
            if (!g.ActiveInHierarchy()) return;
            g._activeInHierarchy = false;
            out.push_back(&g);
            for (Transform* c : g.transform().Children()) Run(c->gameObject(), out);
        }
    };
    // Clears the flags of the whole subtree before the first OnDisable, so each callback sees all
    // of it inactive.
    Walk::Run(root, *changed);
    ScratchVector<Handle<Component>> disabling;
    for (GameObject* g : *changed)
        for (auto& c : g->_components)
            if (c->_enableDelivered) disabling->emplace_back(c.get());
    for (auto& h : *disabling) {
        Component* c = h.Get();
        // Tested again because an earlier OnDisable may have destroyed this component or already
        // disabled it.
        if (!c || !c->_enableDelivered) continue;
        c->_enableDelivered = false;
        Call(*c, &Component::OnDisable, "OnDisable");
    }
}

void Application::ActivateScene(Scene& scene) {
    // Set first, because Wake refuses components of a scene that is not activated. Outside a
    // batch, components that an Awake adds can then wake at once.
    scene._activated = true;
    std::vector<Component*> list;
    for (GameObject* root : scene.RootObjects())
        root->VisitHierarchy(false, [&](const GameObject& g) {
            for (auto& c : g._components)
                if (!c->_destroyed) list.push_back(c.get());
            return true;
        });
    WakeAll(list);
}

void Application::RunPendingStarts() {
    // Repeats until the queue is empty, so a component woken inside a Start is started by this
    // same call, one round later.
    while (!_pendingStart.empty()) {
        ScratchVector<Handle<Component>> batch;
        batch->swap(_pendingStart);
        for (auto& h : *batch) {
            Component* c = h.Get();
            if (!c) continue;
            c->_startQueued = false;
            if (c->_started || c->_destroyed) continue;
            // A component disabled before its start is queued again when it is enabled.
            if (!c->IsActiveAndEnabled()) continue;
            c->_started = true;
            Call(*c, &Component::Start, "Start");
        }
    }
}

void Application::QueueDestroy(GameObject& object) {
    // Marking covers the whole subtree, so queueing a child of an object already queued adds
    // nothing.
    if (object._destroying) return;
    object.VisitHierarchy(true, [](const GameObject& g) {
        const_cast<GameObject&>(g)._destroying = true;
        return true;
    });
    _destroyObjects.emplace_back(&object);
}

void Application::QueueDestroy(Component& component) {
    if (component._destroyed) return;
    _destroyComponents.emplace_back(&component);
}

// Repeats because OnDisable and OnDestroy may queue more. Each list is moved out before it is
// walked, so those additions cannot disturb the walk, and clear() gives the moved-from vector a
// known state. An entry destroyed in the meantime, say along with its parent, has an empty handle
// and is passed over.
void Application::ProcessDestroyQueue() {
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        auto components = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& h : components)
            if (Component* c = h.Get()) DestroyNow(*c);
        auto objects = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (auto& h : objects)
            if (GameObject* g = h.Get()) DestroyNow(*g);
    }
}

void Application::Disable(Component& c) {
    if (!c._enableDelivered) return;
    c._enableDelivered = false;
    Call(c, &Component::OnDisable, "OnDisable");
}

void Application::EndComponent(Component& c) {
    if (c._destroyed) return;
    // Set before OnDestroy, so a callback that destroys the same component again returns at once.
    // OnDestroy goes only to components that had Awake. The memory stays until the caller frees
    // it.
    c._destroyed = true;
    if (c._awoken) Call(c, &Component::OnDestroy, "OnDestroy");
    c.ReleaseOwned();
    RemoveFromLive(c);
    if (c._lateAfterMoves) {
        c._lateAfterMoves = false;
        c.transform().RemoveMoveWatchers({&c});
    }
}

void Application::DestroyNow(Component& c) {
    if (c._destroyed) return;
    DestroyComponents({Handle<Component>(&c)});
    if (c._destroyed) c._owner->FreeComponent(c);
}

void Application::DestroyComponents(const std::vector<Handle<Component>>& components) {
    // Every OnDisable before any OnDestroy, as a whole object goes at once.
    for (auto& h : components)
        if (Component* c = h.Get()) Disable(*c);
    for (auto& h : components)
        if (Component* c = h.Get()) EndComponent(*c);
}

void Application::DestroyNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    std::vector<Handle<Component>> comps;
    for (GameObject* g : subtree) {
        g->_destroying = true;
        for (auto& c : g->_components) comps.emplace_back(c.get());
    }
    DestroyComponents(comps);
    // The subtree may have changed in the callbacks; collect again before freeing.
    Handle<GameObject> root(&object);
    if (!root) return;
    subtree.clear();
    CollectSubtree(object, subtree);
    // Components added by those callbacks end the same way before their objects go.
    comps.clear();
    for (GameObject* g : subtree)
        for (auto& c : g->_components)
            if (!c->_destroyed) comps.emplace_back(c.get());
    DestroyComponents(comps);
    // The second round of callbacks may have destroyed the object too, which leaves the handle
    // empty.
    if (!root) return;
    subtree.clear();
    CollectSubtree(object, subtree);
    // Detached while both sides still exist, so the parent is not left with a child that has been
    // freed.
    object.transform().DetachFromParent();
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        Scene* s = g->_scene;
        // Release hands the object over from its scene, and the reset below frees it at that
        // point, before the next one is taken.
        auto owned = s ? s->Release(g) : nullptr;
        owned.reset();
    }
}

namespace Time {
float DeltaTime() {
    auto& t = Application::Current().Time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float UnscaledDeltaTime() { return Application::Current().Time().unscaledDeltaTime; }
float FixedDeltaTime() { return Application::Current().Time().fixedDeltaTime; }
float TimeScale() { return Application::Current().Time().timeScale; }
// A negative scale becomes 0, which pauses: the next frames have a deltaTime of 0 and run no fixed
// steps, while unscaled time goes on.
void SetTimeScale(float scale) { Application::Current().Time().timeScale = std::max(0.f, scale); }
double TimeSinceStart() { return Application::Current().Time().time; }
double UnscaledTime() { return Application::Current().Time().unscaledTime; }
uint64_t FrameCount() { return Application::Current().Time().frameCount; }
}  // namespace Time

}  // namespace Engine
