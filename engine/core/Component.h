#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Subscription.h"
#include "tasks/CancellationToken.h"
#include "tasks/TaskList.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;

// Behaviour attached to a game object. The engine calls the virtual steps below:
// Awake once when the component first becomes live (its object active in an activated scene),
// OnEnable/OnDisable on every effective change, Start once before its first FixedUpdate or
// Update, then FixedUpdate per physics step and Update/LateUpdate per frame, and OnDestroy.
// An exception thrown from a step is logged and ends only that step.
//
// A component owns what it starts: a task started from one of its callbacks (or from a task it
// owns) is destroyed with it without running another step, and so are the subscriptions and
// tweens given to it with OwnedBy. Work that must go on after it is started under its scene
// (RunUnderScene) or the application (RunUnderApplication).
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_owner; }
    Transform& transform() const;
    Scene* GetScene() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsAwake() const { return _awoken; }
    bool IsStarted() const { return _started; }
    bool IsDestroyed() const { return _destroyed; }

    // Canceled when the component is destroyed, after OnDestroy and after its own tasks are gone:
    // hand it to work the component does not own (a wait in another component's task, a download).
    CancellationToken DestroyCancellationToken();
    // Keeps the subscription until the component is destroyed (disposes it at once if it is).
    void Own(Subscription subscription);

    // Lower runs first within a frame phase and within a batch of creation steps;
    // a scene's scope component asks to run before everything else.
    virtual int ExecutionOrder() const { return 0; }
    // Type name for logs: the name the component type is registered under (the class name
    // for a type that is not registered).
    std::string TypeName() const;

    // Most components override none of the three per-frame steps; the base versions note that
    // the class has nothing to do there, and the engine stops calling it in that phase. So an
    // override must not call these base versions.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { _idlePhases |= 1u << kFixedUpdatePhase; }
    virtual void Update() { _idlePhases |= 1u << kUpdatePhase; }
    virtual void LateUpdate() { _idlePhases |= 1u << kLateUpdatePhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // For a LateUpdate that only follows where this object is: from now on it runs only in frames
    // after this transform or one of its parents changed, and once after each enable, instead of
    // every frame. What the LateUpdate itself changes does not call it again.
    void RunLateUpdateOnlyAfterMoves();

    // Engine internals: the tasks this component owns, linked by the task frames themselves.
    detail::TaskList& OwnedTasks() { return _tasks; }

private:
    friend class GameObject;
    friend class Application;
    // Drops what the component owns: its tasks, then its token's waiters, then its subscriptions.
    void ReleaseOwned();

    // The per-frame steps, each with a list of the live components that may override it.
    enum FramePhaseList : uint8_t { kFixedUpdatePhase, kUpdatePhase, kLateUpdatePhase, kFramePhaseLists };
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    GameObject* _owner = nullptr;
    detail::TaskList _tasks;
    std::unique_ptr<CancellationTokenSource> _destroyToken;
    std::vector<Subscription> _owned;
    size_t _ownedPruneAt = 16;
    size_t _liveIndex = 0;  // its slot in the application's live or new-live list
    std::array<uint32_t, kFramePhaseLists> _phaseSlot{kNoSlot, kNoSlot, kNoSlot};  // in each phase list
    uint8_t _idlePhases = 0;  // bits of the phases whose step the class does not override
    bool _enabled = true;
    bool _awoken = false;
    bool _enableDelivered = false;
    bool _started = false;
    bool _startQueued = false;
    bool _destroyed = false;
    bool _inLiveList = false;
    bool _inNewLiveList = false;
    bool _lateAfterMoves = false;  // listed on its transform and their ancestors
    bool _lateDue = false;         // moved since its last LateUpdate
};

}  // namespace Engine
