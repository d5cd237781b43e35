#pragma once
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/Event.h"

namespace Engine::UI {
class PanelSettings;
class UIDocument;
class VisualElement;
}

namespace Quoril::AssetLoader {

// Switches the download screen between its portrait and landscape forms: panel settings and
// the classes of its background, icon and loader container. A square screen is portrait.
class AspectController : public Engine::Component {
public:
    static constexpr const char* BackgroundPortrait = "background-portrait";
    static constexpr const char* BackgroundLandscape = "background-landscape";
    static constexpr const char* LoaderContainerPortrait = "loader-container-portrait";
    static constexpr const char* LoaderContainerLandscape = "loader-container-landscape";
    static constexpr const char* IconPortrait = "icon-portrait";
    static constexpr const char* IconLandscape = "icon-landscape";

    // Panel settings files ("ui/Wide.panel.json").
    std::string portraitSettings;
    std::string landscapeSettings;

    template <class V>
    void VisitFields(V& v) {
        v("portraitSettings", portraitSettings);
        v("landscapeSettings", landscapeSettings);
    }

    void Awake() override;
    void OnDestroy() override;
    void SetResolution();

private:
    Engine::UI::UIDocument* _document = nullptr;
    Engine::UI::VisualElement* _root = nullptr;
    Engine::UI::VisualElement* _background = nullptr;
    Engine::UI::VisualElement* _icon = nullptr;
    Engine::UI::VisualElement* _loaderContainer = nullptr;
    std::shared_ptr<Engine::UI::PanelSettings> _portrait;
    std::shared_ptr<Engine::UI::PanelSettings> _landscape;
    Engine::Subscription _geometry;
};

}  // namespace Quoril::AssetLoader
