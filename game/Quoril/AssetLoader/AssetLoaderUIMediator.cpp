/*
 * Gives the download screen's components access to their UI document. DocumentOn finds the
 * document for both this mediator and the AspectController, and Awake takes the bar and the label
 * from it, so progress can be shown only after that.
 */
#include "Quoril/AssetLoader/AssetLoaderUIMediator.h"

#include <stdexcept>

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "ui/InlineStyle.h"
#include "ui/Label.h"
#include "ui/UIDocument.h"

namespace Quoril::AssetLoader {

ENGINE_REGISTER_COMPONENT(AssetLoaderUIMediator, "AssetLoaderUIMediator");

Engine::UI::UIDocument& DocumentOn(Engine::Component& component) {
    auto* document = component.gameObject().GetComponent<Engine::UI::UIDocument>();
    if (!document)
        throw std::runtime_error("the download screen's '" + component.gameObject().Name() +
                                 "' needs a UI document on its object");
    // Lets callers query elements whichever component wakes first; a document that already has its
    // asset is not loaded again.
    if (!document->SourceAsset() && !document->source.empty()) document->LoadSource(document->source);
    return *document;
}

void AssetLoaderUIMediator::Awake() {
    Engine::UI::VisualElement* root = DocumentOn(*this).RootVisualElement();
    _bar = root->Q("bar");
    _infoLabel = root->Q<Engine::UI::Label>("loader-info");
    // When both are missing, the message names "bar".
    if (!_bar || !_infoLabel)
        throw std::runtime_error("the download screen's document lacks the element '" +
                                 std::string(_bar ? "loader-info" : "bar") + "'");
    SetBar(0.f);
}

void AssetLoaderUIMediator::SetBar(float value) {
    // A value of 0.25 draws the bar at a quarter of its width; the value is not clamped.
    if (_bar) _bar->Style().SetScale(Engine::Vector2{value, 1.f});
}

void AssetLoaderUIMediator::SetLoaderInfo(const std::string& text) {
    if (_infoLabel) _infoLabel->SetText(text);
}

}  // namespace Quoril::AssetLoader
