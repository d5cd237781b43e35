#pragma once
#include <memory>
#include <string>

#include "core/Component.h"
#include "ui/Panel.h"
#include "ui/PanelSettings.h"
#include "ui/VisualTreeAsset.h"

namespace Engine::UI {

// A component that puts a UI document on screen: its own panel, whose root holds a clone of the
// source document. While enabled the panel is updated, drawn and given pointer input. The element
// tree lives as long as the component. Content names it "UIDocument" with the fields "source" (a
// UI file, loaded when the component wakes) and "sortingOrder".
class UIDocument : public Component {
public:
    template <class V>
    void VisitFields(V& v) {
        v("source", source);
        v("sortingOrder", sortingOrder);
    }
    // Authored.
    std::string source;
    int sortingOrder = 0;

    UIDocument() = default;
    explicit UIDocument(std::shared_ptr<const VisualTreeAsset> source, std::shared_ptr<PanelSettings> settings = nullptr);


    // Replaces the document's content with a fresh clone of source.
    void SetSourceAsset(std::shared_ptr<const VisualTreeAsset> source);
    const std::shared_ptr<const VisualTreeAsset>& SourceAsset() const { return _source; }
    // Loads the source from a UI file ("ui/hud.xml"); throws UIDocumentError.
    void LoadSource(const std::string& path);

    // Swapping the settings rescales and restyles the document at the next UI update.
    void SetPanelSettings(std::shared_ptr<PanelSettings> settings);
    const std::shared_ptr<PanelSettings>& GetPanelSettings() const { return _panel.Settings(); }

    int SortingOrder() const { return _panel.SortingOrder(); }
    void SetSortingOrder(int order) {
        sortingOrder = order;
        _panel.SetSortingOrder(order);
    }

    VisualElement* RootVisualElement() { return &_panel.Root(); }
    Panel& GetPanel() { return _panel; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Panel _panel;
    std::shared_ptr<const VisualTreeAsset> _source;
};

}  // namespace Engine::UI
