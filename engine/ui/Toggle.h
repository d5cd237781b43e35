#pragma once
#include "ui/BoolField.h"

namespace Engine::UI {

// A bool field that flips its value when clicked. Its input holds a checkmark element
// ("toggle__checkmark"); the toggle itself carries "toggle".
class Toggle : public BoolField {
public:
    explicit Toggle(const std::string& label = {});
    VisualElement* Checkmark() const { return _checkmark; }

private:
    VisualElement* _checkmark;
};

}  // namespace Engine::UI
