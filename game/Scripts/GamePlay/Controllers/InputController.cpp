/*
 * Turns the actions of the "Touch" map into movement of the target point and two events. Awake
 * finds the actions, OnEnable attaches the handlers to them and OnDisable takes them off, so Awake
 * has to come first. Win and fail messages reach the same CloseForLevel by a synchronous and an
 * asynchronous route, and from then on drags and lifts are ignored.
 */
#include "Scripts/GamePlay/Controllers/InputController.h"

#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "bus/MessageInterfaces.h"
#include "content/ComponentRegistry.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "input/InputAction.h"
#include "input/InputActionMap.h"
#include "input/InputSystem.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(InputController, "InputController");

namespace {

// Subscribes to both kinds of publishing, so the level closes whichever one the sender uses. If
// both arrive, the second call finds _levelOver set and does nothing.
template <class Message>
void Listen(Engine::IObjectResolver& resolver, Engine::Subscription& sync, Engine::Subscription& async,
            InputController& input) {
    sync = resolver.Resolve<Engine::ISubscriber<Message>>().Subscribe([&input](const Message&) { input.CloseForLevel(); });
    async = resolver.Resolve<Engine::IAsyncSubscriber<Message>>().Subscribe(
        [&input](const Message&, Engine::CancellationToken) -> Engine::Task<> {
            input.CloseForLevel();
            return Engine::Task<>::Completed();
        });
}

}  // namespace

void InputController::Inject(Engine::IObjectResolver& resolver) {
    Listen<Messages::GameWinMessage>(resolver, _winSubscription, _winAsyncSubscription, *this);
    Listen<Messages::GameFailMessage>(resolver, _failSubscription, _failAsyncSubscription, *this);
}

Engine::Transform* InputController::TouchTarget() const {
    Engine::GameObject* target = touchTarget.Get();
    return target ? &target->transform() : nullptr;
}

void InputController::SetIsActive(bool active) {
    _isActive = active;
    // Traces the combined state, which stays false after the level's end even when active is true.
    ENGINE_TRACE("input", {{"active", IsActive()}});
}

void InputController::CloseForLevel() {
    if (_levelOver) return;
    _levelOver = true;
    ENGINE_TRACE("input", {{"active", false}, {"levelOver", true}});
}

void InputController::Awake() {
    _touchControls = &Engine::InputSystem::Get().Actions();
    Engine::InputActionMap* map = _touchControls->FindActionMap("Touch");
    if (!map) {
        Engine::Log::Error("InputController: the touch controls have no map \"Touch\"");
        // The actions stay null, and OnEnable then attaches no handlers.
        return;
    }
    _primaryTouchAction = map->FindAction("PrimaryTouch");
    _touchPositionAction = map->FindAction("TouchPosition");
    _touchDeltaAction = map->FindAction("TouchDelta");
    if (!_primaryTouchAction || !_touchPositionAction || !_touchDeltaAction)
        Engine::Log::Error("InputController: the map \"Touch\" lacks one of PrimaryTouch, TouchPosition, TouchDelta");
}

// Attached on every enable, so a disable and enable leave input working.
void InputController::OnEnable() {
    // Old subscriptions go first, so a repeated enable cannot make a handler run twice for one
    // touch.
    Detach();
    if (_primaryTouchAction) {
        _performedSubscription = _primaryTouchAction->performed.Add([this](Engine::InputAction& a) { OnTouchPerformed(a); });
        _endedSubscription = _primaryTouchAction->canceled.Add([this](Engine::InputAction& a) { OnTouchEnded(a); });
    }
    if (_touchDeltaAction)
        _movedSubscription = _touchDeltaAction->performed.Add([this](Engine::InputAction& a) { OnTouchMoved(a); });
    if (_touchControls) _touchControls->Enable();
}

void InputController::OnDisable() {
    Detach();
    if (_touchControls) _touchControls->Disable();
}

void InputController::Detach() {
    _performedSubscription.Dispose();
    _endedSubscription.Dispose();
    _movedSubscription.Dispose();
}

void InputController::OnTouchPerformed(Engine::InputAction& action) {
    // The press value must exceed 0.5 to count as a touch.
    if (action.ReadValue<float>() <= 0.5f) return;
    const Engine::Vector2 position =
        _touchPositionAction ? _touchPositionAction->ReadValue<Engine::Vector2>() : Engine::Vector2{};
    ENGINE_TRACE("touch", {{"type", "start"}, {"x", position.x}, {"y", position.y}});
    OnTouchStart.Invoke(position);
}

void InputController::OnTouchMoved(Engine::InputAction& action) {
    if (_isLock || !IsActive()) return;
    Engine::Transform* target = TouchTarget();
    if (!target) return;
    const float dx = action.ReadValue<Engine::Vector2>().x;
    // The drag follows the target's own x axis. With touchMultiply 0.01, a delta of 50 moves an
    // unrotated target 0.5 to the right.
    const Engine::Vector2 along = target->TransformDirection({dx * touchMultiply, 0.f});
    target->Translate({along.x, along.y, 0.f});
    Engine::Vector3 p = target->Position();
    // Clamped after the move in world space: with limits -2 and 2, a target dragged to 2.3 is put
    // back at 2. The z is set to 0 each time.
    float x = p.x;
    if (x < touchTargetLitits.x)
        x = touchTargetLitits.x;
    else if (x > touchTargetLitits.y)
        x = touchTargetLitits.y;
    target->SetPosition({x, p.y, 0.f});
}

void InputController::OnTouchEnded(Engine::InputAction&) {
    // Read before OnTouchEnd is raised, because a listener may set the lock during the event, and
    // this lift must still finish.
    const bool accepted = !_isLock && IsActive();
    Engine::Transform* target = TouchTarget();
    ENGINE_TRACE("touch", {{"type", "end"}, {"accepted", accepted}, {"targetX", target ? target->Position().x : 0.f}});
    if (!accepted) return;
    // Listeners still see the target where the finger left it; the centring comes after them.
    OnTouchEnd.Invoke();
    if (!target) return;
    const Engine::Vector3 p = target->Position();
    // The middle of the limits: -3 and 1 give -1. Only an accepted lift centres the target.
    target->SetPosition({(touchTargetLitits.x + touchTargetLitits.y) * 0.5f, p.y, 0.f});
}

}  // namespace Gameplay::Controllers
