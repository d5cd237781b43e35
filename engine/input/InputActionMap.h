#pragma once
#include <memory>
#include <string>
#include <vector>

#include "serialization/JsonFwd.h"

#include "input/InputAction.h"

namespace Engine {

// A named set of actions, enabled and disabled together.
class InputActionMap {
public:
    explicit InputActionMap(std::string name) : _name(std::move(name)) {}
    const std::string& Name() const { return _name; }

    InputAction& AddAction(const std::string& name, InputActionType type, std::vector<std::string> bindings = {});
    // Null when there is none.
    InputAction* FindAction(const std::string& name) const;
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return _actions; }

    void Enable();
    void Disable();
    bool Enabled() const { return _enabled; }

private:
    std::string _name;
    std::vector<std::unique_ptr<InputAction>> _actions;
    bool _enabled = false;
};

// The action maps of the game. Authored as JSON:
// {"maps": [{"name": "Touch", "actions": [{"name": "PrimaryTouch", "type": "button",
//            "bindings": ["<Pointer>/press"]}, ...]}]}
class InputActionAsset {
public:
    InputActionMap& AddMap(const std::string& name);
    InputActionMap* FindActionMap(const std::string& name) const;
    // "Map/Action", or an action name searched in every map. Null when there is none.
    InputAction* FindAction(const std::string& path) const;
    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return _maps; }

    void Enable();
    void Disable();
    bool Enabled() const;

    // Throws std::runtime_error naming `source` and the field on bad input.
    static std::unique_ptr<InputActionAsset> FromJson(const Json& json, const std::string& source);
    // The map "Touch": "PrimaryTouch" (button on the pointer press), "TouchPosition" and
    // "TouchDelta" (2D values on the pointer position and movement).
    static std::unique_ptr<InputActionAsset> CreateTouchControls();

private:
    std::vector<std::unique_ptr<InputActionMap>> _maps;
};

}  // namespace Engine
