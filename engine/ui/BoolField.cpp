/*
 * Stores a boolean and mirrors it in the checked pseudo-state, with SetValue routing through the
 * virtual SetValueWithoutNotify before it reports a change.
 */
#include "ui/BoolField.h"

namespace Engine::UI {

BoolField::BoolField(const std::string& label) {
    SetTypeName("BoolField");
    AddClass("bool-field");
    _label = AddNew<Label>();
    _label->AddClass("bool-field__label");
    _input = AddNew<VisualElement>();
    _input->AddClass("bool-field__input");
    SetLabel(label);
}

void BoolField::SetValue(bool value) {
    if (value == _value) return;
    const bool old = _value;
    SetValueWithoutNotify(value);
    // Compares what was really stored: an override that keeps the old value causes no event, and
    // the event carries _value rather than the argument.
    if (GetPanel() && _value != old) {
        ChangeEvent<bool> ev(old, _value);
        SendEvent(ev);
    }
}

void BoolField::SetValueWithoutNotify(bool value) {
    _value = value;
    SetPseudoState(PseudoChecked, value);
}

void BoolField::SetLabel(const std::string& text) {
    _label->SetText(text);
    _label->Style().SetDisplay(text.empty() ? Display::None : Display::Flex);
}

}  // namespace Engine::UI
