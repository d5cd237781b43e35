#pragma once
#include <string>

#include "core/Object.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;

// Behaviour attached to a game object. The engine calls the virtual steps below:
// Awake once when the component first becomes live (its object active in an activated scene),
// OnEnable/OnDisable on every effective change, Start once before its first FixedUpdate or
// Update, then FixedUpdate per physics step and Update/LateUpdate per frame, and OnDestroy.
// An exception thrown from a step is logged and ends only that step.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *_owner; }
    Transform& transform() const;
    Scene* GetScene() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsAwake() const { return _awoken; }
    bool IsStarted() const { return _started; }
    bool IsDestroyed() const { return _destroyed; }

    // Lower runs first within a frame phase and within a batch of creation steps;
    // a scene's scope component asks to run before everything else.
    virtual int ExecutionOrder() const { return 0; }
    // Type name for logs: the name the component type is registered under (the class name
    // for a type that is not registered).
    std::string TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Application;
    GameObject* _owner = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _enableDelivered = false;
    bool _started = false;
    bool _startQueued = false;
    bool _destroyed = false;
    bool _inLiveList = false;
};

}  // namespace Engine
