#pragma once
#include <string>

#include "ui/Label.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

// A labelled boolean value: a label element and an input element. Setting a different value sends
// ChangeEvent<bool> (old, new) while the field is in a panel; SetValueWithoutNotify is the one place
// the value is stored, so subclasses override it to show the state. The field is :checked while true.
// Classes: "bool-field", its label "bool-field__label", its input "bool-field__input".
class BoolField : public VisualElement {
public:
    explicit BoolField(const std::string& label = {});

    bool Value() const { return _value; }
    void SetValue(bool value);
    virtual void SetValueWithoutNotify(bool value);

    const std::string& LabelText() const { return _label->Text(); }
    // An empty label is not displayed.
    void SetLabel(const std::string& text);
    Label* LabelElement() const { return _label; }
    VisualElement* InputElement() const { return _input; }

private:
    bool _value = false;
    Label* _label;
    VisualElement* _input;
};

}  // namespace Engine::UI
