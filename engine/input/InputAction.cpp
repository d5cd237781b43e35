/*
 * Turns values fed with a frame number into phases, press and release frames, and events. In Feed
 * a button performs once per press, while other types perform on each nonzero value until a zero
 * cancels them. The edge queries compare the stored frames with CurrentFrame. Listeners run inside
 * Feed and may disable the action, so its state is checked again after events.
 */
#include "input/InputAction.h"

#include <algorithm>

#include "core/Application.h"

namespace Engine {

namespace {
// Between frames, "this frame" is the frame that just ran (like the keyboard's edges).
uint64_t CurrentFrame() {
    auto* app = Application::CurrentOrNull();
    if (!app) return 0;
    uint64_t frame = app->Time().frameCount;
    // With frameCount 8 between frames this gives 7. Zero is returned as it is, since subtracting
    // would wrap the unsigned value.
    return app->InFrame() || frame == 0 ? frame : frame - 1;
}
}  // namespace

InputAction::InputAction(std::string name, InputActionType type, std::vector<std::string> bindings)
    : _name(std::move(name)), _type(type), _bindings(std::move(bindings)) {}

bool InputAction::IsBoundTo(const std::string& controlPath) const {
    return std::find(_bindings.begin(), _bindings.end(), controlPath) != _bindings.end();
}

template <>
float InputAction::ReadValue<float>() const {
    if (!_enabled) return 0.f;
    // A button keeps its level in x; other types give the vector's length, so (3, 4) reads as 5.
    return _type == InputActionType::Button ? _value.x : _value.Magnitude();
}

template <>
Vector2 InputAction::ReadValue<Vector2>() const {
    return _enabled ? _value : Vector2{};
}

bool InputAction::WasPressedThisFrame() const { return _enabled && _pressedFrame == CurrentFrame(); }
bool InputAction::WasReleasedThisFrame() const { return _enabled && _releasedFrame == CurrentFrame(); }

void InputAction::SetEnabled(bool enabled) {
    if (enabled == _enabled) return;
    if (!enabled) {
        // Whatever was under way ends as canceled, so listeners never keep a stale press.
        bool wasActive = _phase == InputActionPhase::Started || _phase == InputActionPhase::Performed;
        // Cleared before the event, so a canceled listener reads zero. If it disables the action
        // again, the phase is already Canceled and no second event is sent.
        _value = {};
        _pressed = false;
        _phase = InputActionPhase::Canceled;
        if (wasActive) canceled.Invoke(*this);
        _enabled = false;
        _phase = InputActionPhase::Waiting;
        return;
    }
    _enabled = true;
    _phase = InputActionPhase::Waiting;
    _value = {};
    _pressed = false;
}

void InputAction::Feed(Vector2 value, uint64_t frame) {
    if (!_enabled) return;
    if (_type == InputActionType::Button) {
        float level = value.x;
        _value = {level, 0.f};
        // A press needs a level above PressPoint, a release a level of zero or less. Levels in
        // between keep the current state, so hovering around PressPoint does not press repeatedly.
        if (!_pressed && level > PressPoint) {
            _pressed = true;
            _pressedFrame = frame;
            _phase = InputActionPhase::Started;
            started.Invoke(*this);
            // If the listener disabled the action, SetEnabled has already sent canceled, and
            // performed must not follow it.
            if (!_enabled) return;
            _phase = InputActionPhase::Performed;
            performed.Invoke(*this);
        } else if (_pressed && level <= 0.f) {
            _pressed = false;
            _releasedFrame = frame;
            _phase = InputActionPhase::Canceled;
            canceled.Invoke(*this);
            // Only an untouched Canceled phase returns to Waiting; a listener may have changed it
            // meanwhile.
            if (_enabled && _phase == InputActionPhase::Canceled) _phase = InputActionPhase::Waiting;
        }
        return;
    }
    bool wasActive = _phase == InputActionPhase::Started || _phase == InputActionPhase::Performed;
    _value = value;
    const bool actuated = value.x != 0.f || value.y != 0.f;
    if (actuated) {
        // Only the first nonzero value marks the press; holding performs again without a new edge.
        if (!_pressed) _pressedFrame = frame;
        _pressed = true;
        if (!wasActive) {
            _phase = InputActionPhase::Started;
            started.Invoke(*this);
            if (!_enabled) return;
        }
        _phase = InputActionPhase::Performed;
        performed.Invoke(*this);
    } else if (wasActive) {
        _pressed = false;
        _releasedFrame = frame;
        _phase = InputActionPhase::Canceled;
        canceled.Invoke(*this);
        if (_enabled && _phase == InputActionPhase::Canceled) _phase = InputActionPhase::Waiting;
    }
}

}  // namespace Engine
