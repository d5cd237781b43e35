/*
 * Ties a panel to the life of its component: waking loads the named source, enabling puts the
 * panel on screen, and disabling or destroying takes it off. The UI service keeps a bare pointer
 * to the panel, so it must be removed before the component goes.
 */
#include "ui/UIDocument.h"

#include "content/ComponentRegistry.h"
#include "ui/UIAssets.h"
#include "ui/UIService.h"

namespace Engine::UI {

ENGINE_REGISTER_COMPONENT(UIDocument, "UIDocument");

UIDocument::UIDocument(std::shared_ptr<const VisualTreeAsset> source, std::shared_ptr<PanelSettings> settings) {
    if (settings) _panel.SetPanelSettings(std::move(settings));
    SetSourceAsset(std::move(source));
}

void UIDocument::SetSourceAsset(std::shared_ptr<const VisualTreeAsset> source) {
    _source = std::move(source);
    VisualElement& root = _panel.Root();
    root.Clear();
    while (!root.StyleSheets().empty()) root.RemoveStyleSheet(root.StyleSheets().back().get());
    if (_source) _source->CloneTree(root);
}

void UIDocument::LoadSource(const std::string& path) {
    source = path;
    SetSourceAsset(UIAssets::Current().LoadDocument(path));
}

void UIDocument::Awake() {
    _panel.SetSortingOrder(sortingOrder);
    if (!_source && !source.empty()) LoadSource(source);
}

void UIDocument::SetPanelSettings(std::shared_ptr<PanelSettings> settings) { _panel.SetPanelSettings(std::move(settings)); }

void UIDocument::OnEnable() {
    if (UIService* service = UIService::Find()) service->AddPanel(_panel);
}

void UIDocument::OnDisable() {
    // Uses FindExisting so that turning a document off never creates the service.
    if (UIService* service = UIService::FindExisting()) service->RemovePanel(_panel);
}

void UIDocument::OnDestroy() {
    // RemovePanel ignores a panel it does not hold, so a call after OnDisable does nothing.
    if (UIService* service = UIService::FindExisting()) service->RemovePanel(_panel);
}

}  // namespace Engine::UI
