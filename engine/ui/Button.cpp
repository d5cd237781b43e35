/*
 * Forwards each ClickEvent its callback receives to the subscribers of clicked.
 */
#include "ui/Button.h"

namespace Engine::UI {

Button::Button(std::string text) : TextElement(std::move(text)) {
    SetTypeName("Button");
    RegisterCallback<ClickEvent>([this](ClickEvent&) { clicked.Invoke(); }).Forget();
}

}  // namespace Engine::UI
