/*
 * Builds the switch from the base field's label and input and keeps its look in step with the
 * value. A click goes through ToggleValue, while SetValueWithoutNotify refreshes the checked class
 * and the state text.
 */
#include "Quoril/UI/Components/SlideToggle.h"

using namespace Engine::UI;

SlideToggle::SlideToggle(const std::string& label) : BoolField(label) {
    SetTypeName("SlideToggle");
    AddClass(UssClassName);
    LabelElement()->SetName("SlideToggleLabel");
    LabelElement()->AddClass(LabelUssClassName);
    VisualElement* input = InputElement();
    input->AddClass(InputUssClassName);
    Add(input->shared_from_this());
    _knob = input->AddNew<VisualElement>();
    _knob->AddClass(InputKnobUssClassName);
    _stateLabel = input->AddNew<Label>();
    _stateLabel->SetName("label_2");
    _stateLabel->AddClass(StateLabelUssClassName);
    RegisterCallback<ClickEvent>([this](ClickEvent& e) {
        ToggleValue();
        e.StopPropagation();
    }).Forget();
    // The value already exists from the base constructor, so its class and text are applied here
    // once.
    InputElement()->EnableClass(InputCheckedUssClassName, Value());
    UpdateStateLabel();
}

void SlideToggle::SetIsOn(bool value) {
    if (value != Value()) SetValueWithoutNotify(value);
}

void SlideToggle::SetValueWithoutNotify(bool newValue) {
    // The base goes first because UpdateStateLabel reads the value back through Value().
    BoolField::SetValueWithoutNotify(newValue);
    InputElement()->EnableClass(InputCheckedUssClassName, newValue);
    UpdateStateLabel();
}

void SlideToggle::ToggleValue() {
    SetValue(!Value());
    UpdateStateLabel();
}

void SlideToggle::UpdateStateLabel() {
    if (_stateLabel) _stateLabel->SetText(Value() ? _onLabel : _offLabel);
}
