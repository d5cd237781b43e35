#pragma once
#include "ui/TextElement.h"

namespace Engine::UI {

// A line or block of text.
class Label : public TextElement {
public:
    explicit Label(std::string text = {}) : TextElement(std::move(text)) { SetTypeName("Label"); }
};

}  // namespace Engine::UI
