/*
 * Keeps the selection as an index that is either -1 or within the current choices, and looks the
 * text up on demand.
 */
#include "ui/DropdownField.h"

namespace Engine::UI {

DropdownField::DropdownField() {
    SetTypeName("DropdownField");
    AddClass("dropdown-field");
}

void DropdownField::SetChoices(std::vector<std::string> choices) {
    _choices = std::move(choices);
    if (_index >= static_cast<int>(_choices.size())) _index = -1;
}

std::string DropdownField::Value() const {
    return _index >= 0 && _index < static_cast<int>(_choices.size()) ? _choices[_index] : std::string();
}

void DropdownField::SetIndex(int index) {
    // Copied before the index moves, because Value() reads the current one. Changes are judged by
    // index, so equal texts at different positions still send an event.
    const std::string old = Value();
    const int before = _index;
    SetIndexWithoutNotify(index);
    if (GetPanel() && _index != before) {
        ChangeEvent<std::string> ev(old, Value());
        SendEvent(ev);
    }
}

void DropdownField::SetIndexWithoutNotify(int index) {
    _index = index >= 0 && index < static_cast<int>(_choices.size()) ? index : -1;
}

}  // namespace Engine::UI
