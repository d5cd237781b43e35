/*
 * Wires a bool field for clicks: each click writes the negated current value back through
 * SetValue.
 */
#include "ui/Toggle.h"

namespace Engine::UI {

Toggle::Toggle(const std::string& label) : BoolField(label) {
    SetTypeName("Toggle");
    AddClass("toggle");
    _checkmark = InputElement()->AddNew<VisualElement>();
    _checkmark->AddClass("toggle__checkmark");
    RegisterCallback<ClickEvent>([this](ClickEvent&) { SetValue(!Value()); }).Forget();
}

}  // namespace Engine::UI
