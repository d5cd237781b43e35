#pragma once
#include <string>

#include "core/Component.h"

namespace Engine::UI {
class Label;
class UIDocument;
class VisualElement;
}

namespace Quoril::AssetLoader {

// The download screen's bar and label, on the object of its UI document.
class AssetLoaderUIMediator : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}

    void Awake() override;

    // The bar's horizontal scale; the style sheets give its full width and where it grows from.
    void SetBar(float value);
    void SetLoaderInfo(const std::string& text);

    Engine::UI::VisualElement* Bar() const { return _bar; }
    Engine::UI::Label* InfoLabel() const { return _infoLabel; }

private:
    Engine::UI::VisualElement* _bar = nullptr;
    Engine::UI::Label* _infoLabel = nullptr;
};

// The document on the object, its source loaded if its own wake-up has not come yet.
Engine::UI::UIDocument& DocumentOn(Engine::Component& component);

}  // namespace Quoril::AssetLoader
