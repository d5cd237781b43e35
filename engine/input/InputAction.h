#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/Math.h"
#include "input/OwnedEvent.h"

namespace Engine {

// Button: a pressed value; performed when it rises above the press point, canceled when it
// falls back to 0. Value: a float or 2D value; performed on every change to a non-zero value,
// canceled when it returns to zero.
enum class InputActionType { Button, Value };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// The control paths the input system feeds.
namespace InputControls {
inline constexpr const char* PointerPress = "<Pointer>/press";        // 1 while the finger or left button is down
inline constexpr const char* PointerPosition = "<Pointer>/position";  // screen pixels, origin bottom left, y up
inline constexpr const char* PointerDelta = "<Pointer>/delta";        // pixels moved, y up
}  // namespace InputControls

class InputAction {
public:
    InputAction(std::string name, InputActionType type, std::vector<std::string> bindings);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return _name; }
    InputActionType Type() const { return _type; }
    const std::vector<std::string>& Bindings() const { return _bindings; }
    void AddBinding(std::string controlPath) { _bindings.push_back(std::move(controlPath)); }
    bool IsBoundTo(const std::string& controlPath) const;

    bool Enabled() const { return _enabled; }
    InputActionPhase Phase() const { return _enabled ? _phase : InputActionPhase::Disabled; }

    // The current value (0 while disabled). A float read of a button is its pressed level; of a
    // value, the value's length.
    template <class T>
    T ReadValue() const;
    bool IsPressed() const { return _enabled && _pressed; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    // Button press point.
    static constexpr float PressPoint = 0.5f;

    // The callbacks get the action; read its value inside. Each runs under the task owner of
    // the code that added it (see OwnedEvent).
    OwnedEvent<InputAction&> started;
    OwnedEvent<InputAction&> performed;
    OwnedEvent<InputAction&> canceled;

    // Used by the map and the input system.
    void SetEnabled(bool enabled);
    void Feed(Vector2 value, uint64_t frame);

private:
    std::string _name;
    InputActionType _type;
    std::vector<std::string> _bindings;
    bool _enabled = false;
    InputActionPhase _phase = InputActionPhase::Waiting;
    Vector2 _value;
    bool _pressed = false;
    uint64_t _pressedFrame = ~0ull;
    uint64_t _releasedFrame = ~0ull;
};

template <>
float InputAction::ReadValue<float>() const;
template <>
Vector2 InputAction::ReadValue<Vector2>() const;

}  // namespace Engine
