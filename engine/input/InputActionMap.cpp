/*
 * Builds and searches the tree of input actions: an asset holds maps, and a map holds actions.
 * AddMap and AddAction look a name up before storing it, so a name is unique within its level and
 * a repeat throws. Both store through unique_ptr, so the references and pointers they hand out
 * stay valid while the vectors grow. Enabling runs down the tree from asset to map to action.
 * FromJson and CreateTouchControls fill a new asset through the same two add methods, and its
 * actions stay disabled until Enable is called.
 */
#include "input/InputActionMap.h"

#include <stdexcept>

#include "serialization/Json.h"

namespace Engine {

InputAction& InputActionMap::AddAction(const std::string& name, InputActionType type,
                                       std::vector<std::string> bindings) {
    if (FindAction(name)) throw std::invalid_argument("action map \"" + _name + "\" already has \"" + name + "\"");
    _actions.push_back(std::make_unique<InputAction>(name, type, std::move(bindings)));
    // An action added to a map that is already enabled must start enabled too, or it would stay
    // silent until the next Enable.
    if (_enabled) _actions.back()->SetEnabled(true);
    return *_actions.back();
}

InputAction* InputActionMap::FindAction(const std::string& name) const {
    for (auto& a : _actions)
        if (a->Name() == name) return a.get();
    return nullptr;
}

void InputActionMap::Enable() {
    _enabled = true;
    for (auto& a : _actions) a->SetEnabled(true);
}

void InputActionMap::Disable() {
    _enabled = false;
    for (auto& a : _actions) a->SetEnabled(false);
}

InputActionMap& InputActionAsset::AddMap(const std::string& name) {
    if (FindActionMap(name)) throw std::invalid_argument("input actions already have a map \"" + name + "\"");
    _maps.push_back(std::make_unique<InputActionMap>(name));
    return *_maps.back();
}

InputActionMap* InputActionAsset::FindActionMap(const std::string& name) const {
    for (auto& m : _maps)
        if (m->Name() == name) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::FindAction(const std::string& path) const {
    // Splits at the first slash: "Touch/TouchDelta" looks for "TouchDelta" in the map "Touch", and
    // "A/B/C" for the action "B/C" in "A". A path with a slash never falls back to the search
    // through all maps.
    auto slash = path.find('/');
    if (slash != std::string::npos) {
        InputActionMap* map = FindActionMap(path.substr(0, slash));
        return map ? map->FindAction(path.substr(slash + 1)) : nullptr;
    }
    // Maps are searched in the order they were added, so the first one wins when two have an
    // action of this name.
    for (auto& m : _maps)
        if (InputAction* a = m->FindAction(path)) return a;
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : _maps) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : _maps) m->Disable();
}

// An asset without maps counts as disabled. A map added after Enable starts disabled, so this
// turns false until Enable runs again.
bool InputActionAsset::Enabled() const {
    for (auto& m : _maps)
        if (!m->Enabled()) return false;
    return !_maps.empty();
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(const Json& json, const std::string& source) {
    // Always throws, so the code after a failed check can rely on the checked shape, and `t` below
    // is set whenever it is used.
    auto fail = [&](const std::string& field, const std::string& what) {
        throw std::runtime_error(source + ": " + field + ": " + what);
    };
    auto asset = std::make_unique<InputActionAsset>();
    if (!json.is_object() || !json.contains("maps") || !json["maps"].is_array()) fail("maps", "expected an array");
    const auto& maps = json["maps"];
    for (size_t i = 0; i < maps.size(); ++i) {
        const std::string mf = "maps[" + std::to_string(i) + "]";
        const auto& m = maps[i];
        if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) fail(mf + ".name", "expected a string");
        InputActionMap& map = asset->AddMap(m["name"].get<std::string>());
        // A map without "actions" is valid and stays empty.
        if (!m.contains("actions")) continue;
        if (!m["actions"].is_array()) fail(mf + ".actions", "expected an array");
        const auto& actions = m["actions"];
        for (size_t k = 0; k < actions.size(); ++k) {
            const std::string af = mf + ".actions[" + std::to_string(k) + "]";
            const auto& a = actions[k];
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) fail(af + ".name", "expected a string");
            // A missing "type" means a button.
            std::string type = a.value("type", std::string("button"));
            InputActionType t;
            if (type == "button") t = InputActionType::Button;
            else if (type == "value") t = InputActionType::Value;
            else fail(af + ".type", "expected \"button\" or \"value\"");
            std::vector<std::string> bindings;
            if (a.contains("bindings")) {
                if (!a["bindings"].is_array()) fail(af + ".bindings", "expected an array of control paths");
                for (const auto& b : a["bindings"]) {
                    if (!b.is_string()) fail(af + ".bindings", "expected an array of control paths");
                    bindings.push_back(b.get<std::string>());
                }
            }
            map.AddAction(a["name"].get<std::string>(), t, std::move(bindings));
        }
    }
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::CreateTouchControls() {
    auto asset = std::make_unique<InputActionAsset>();
    InputActionMap& touch = asset->AddMap("Touch");
    touch.AddAction("PrimaryTouch", InputActionType::Button, {InputControls::PointerPress});
    touch.AddAction("TouchPosition", InputActionType::Value, {InputControls::PointerPosition});
    touch.AddAction("TouchDelta", InputActionType::Value, {InputControls::PointerDelta});
    return asset;
}

}  // namespace Engine
