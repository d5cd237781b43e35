#pragma once
#include <string>
#include <vector>

#include "ui/VisualElement.h"

namespace Engine::UI {

// A choice among texts, held as an index into its choices (-1: none). Choosing a different
// index sends ChangeEvent<std::string> (old, new choice) while the field is in a panel;
// SetIndexWithoutNotify only stores it. Class: "dropdown-field".
class DropdownField : public VisualElement {
public:
    DropdownField();

    const std::vector<std::string>& Choices() const { return _choices; }
    // An index that no longer names a choice falls back to none.
    void SetChoices(std::vector<std::string> choices);

    int Index() const { return _index; }
    // The chosen text; empty when nothing is chosen.
    std::string Value() const;
    void SetIndex(int index);
    // An index outside the choices chooses none.
    void SetIndexWithoutNotify(int index);

private:
    std::vector<std::string> _choices;
    int _index = -1;
};

}  // namespace Engine::UI
