#pragma once
#include <string>

#include "ui/BoolField.h"
#include "ui/Label.h"

// A labelled on/off switch: a knob that slides inside the input and a state text (OnLabel or
// OffLabel). A click flips it and sends one value-change event; the click stops at the toggle.
// The input carries "slide-toggle__input--checked" exactly while the value is true.
class SlideToggle : public Engine::UI::BoolField {
public:
    static constexpr const char* UssClassName = "slide-toggle";
    static constexpr const char* InputUssClassName = "slide-toggle__input";
    static constexpr const char* InputKnobUssClassName = "slide-toggle__input-knob";
    static constexpr const char* InputCheckedUssClassName = "slide-toggle__input--checked";
    static constexpr const char* StateLabelUssClassName = "slide-toggle__state-label";
    static constexpr const char* LabelUssClassName = "slide-toggle__label";

    explicit SlideToggle(const std::string& label = {});

    const std::string& OnLabel() const { return _onLabel; }
    // Shown from the next value change on.
    void SetOnLabel(const std::string& text) { _onLabel = text; }
    const std::string& OffLabel() const { return _offLabel; }
    void SetOffLabel(const std::string& text) { _offLabel = text; }

    // The toggle's value; setting it does not send a value-change event.
    bool IsOn() const { return Value(); }
    void SetIsOn(bool value);

    void SetValueWithoutNotify(bool newValue) override;
    // Flips the value (sending the value-change event) and shows the new state text.
    void ToggleValue();

    Engine::UI::VisualElement* Knob() const { return _knob; }
    Engine::UI::Label* StateLabel() const { return _stateLabel; }

private:
    void UpdateStateLabel();

    std::string _onLabel = "On";
    std::string _offLabel = "Off";
    Engine::UI::VisualElement* _knob = nullptr;
    Engine::UI::Label* _stateLabel = nullptr;
};
