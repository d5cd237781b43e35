#pragma once
#include <string>

#include "core/Subscription.h"
#include "core/Component.h"
#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"

namespace Engine {
class InputAction;
class InputActionAsset;
class Transform;
}  // namespace Engine

namespace Gameplay::Controllers {

// The player's one finger: a sideways target point for the grabbing tool, a touch-start callback
// with the finger's screen position and a touch-end callback that starts a catch.
//
// Two gates close drags and touch ends (never touch starts): the lock the tool controller holds
// during a catch, and IsActive, which screens switch. Once the level is won or lost, IsActive
// stays false for the rest of the level whatever a screen writes.
class InputController : public Engine::Component, public Engine::IInjectable {
public:
    Engine::Handle<Engine::GameObject> touchTarget;
    float touchMultiply = 0.01f;
    // x: the smallest, y: the largest world x of the target point.
    Engine::Vector2 touchTargetLitits;

    // Raised when an accepted lift begins, before the target goes back to the middle.
    Engine::Event<> OnTouchEnd;
    Engine::Event<Engine::Vector2> OnTouchStart;

    void Inject(Engine::IObjectResolver& resolver) override;

    // Null when the scene has no target.
    Engine::Transform* TouchTarget() const;
    bool IsActive() const { return _isActive && !_levelOver; }
    void SetIsActive(bool active);
    // The end of the level: input is off from now on and no later write of IsActive opens it.
    void CloseForLevel();
    bool IsClosedForLevel() const { return _levelOver; }
    // The catch cycle's lock.
    bool IsLock() const { return _isLock; }
    void SetLock(bool locked) { _isLock = locked; }
    void SetStatus(bool status) { _isLock = !status; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The handlers the actions call; public for tests that feed them directly.
    void OnTouchPerformed(Engine::InputAction& action);
    void OnTouchMoved(Engine::InputAction& action);
    void OnTouchEnded(Engine::InputAction& action);


    template <class V>
    void VisitFields(V& v) {
        v("touchTarget", touchTarget);
        v("touchMultiply", touchMultiply);
        v("touchTargetLitits", touchTargetLitits);
    }

private:
    void Detach();

    Engine::InputActionAsset* _touchControls = nullptr;
    Engine::InputAction* _primaryTouchAction = nullptr;
    Engine::InputAction* _touchPositionAction = nullptr;
    Engine::InputAction* _touchDeltaAction = nullptr;
    Engine::Subscription _performedSubscription;
    Engine::Subscription _movedSubscription;
    Engine::Subscription _endedSubscription;
    bool _isLock = false;
    bool _isActive = true;
    bool _levelOver = false;
    Engine::Subscription _winSubscription;
    Engine::Subscription _failSubscription;
    Engine::Subscription _winAsyncSubscription;
    Engine::Subscription _failAsyncSubscription;
};

}  // namespace Gameplay::Controllers
