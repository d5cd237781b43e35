#include "ui/UIDocument.h"

#include "ui/UIService.h"

namespace Engine::UI {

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

void UIDocument::LoadSource(const std::string& path) { SetSourceAsset(UIAssets::LoadDocument(path)); }

void UIDocument::SetPanelSettings(std::shared_ptr<PanelSettings> settings) { _panel.SetPanelSettings(std::move(settings)); }

void UIDocument::OnEnable() {
    if (UIService* service = UIService::Find()) service->AddPanel(_panel);
}

void UIDocument::OnDisable() {
    if (UIService* service = UIService::FindExisting()) service->RemovePanel(_panel);
}

void UIDocument::OnDestroy() {
    if (UIService* service = UIService::FindExisting()) service->RemovePanel(_panel);
}

}  // namespace Engine::UI
