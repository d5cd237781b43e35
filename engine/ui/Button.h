#pragma once
#include "core/Event.h"
#include "ui/TextElement.h"

namespace Engine::UI {

// A clickable text element: clicked fires for every click that reaches it.
class Button : public TextElement {
public:
    explicit Button(std::string text = {});
    Event<> clicked;
};

}  // namespace Engine::UI
