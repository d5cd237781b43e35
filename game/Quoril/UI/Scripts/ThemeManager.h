#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Quoril/UI/Scripts/MediaAspectRatio.h"
#include "core/Component.h"
#include "core/Event.h"
#include "core/Object.h"

namespace Engine::UI {
class PanelSettings;
class StyleSheet;
class UIDocument;
}

namespace Quoril::UI {

// One theme: its name (a class name with an optional "--suffix"), a theme style sheet and panel
// settings (files; either may be empty).
struct ThemeSettings {
    std::string theme;
    std::string tss;
    std::string panelSettings;

    template <class V>
    void VisitFields(V& v) {
        v("theme", theme);
        v("tss", tss);
        v("panelSettings", panelSettings);
    }
};

// Restyles a document when the screen's class changes: the theme named after the new class
// (keeping the current theme's suffix) gives the document its panel settings and theme sheet.
// The settings it changes are its own copies, so no other document is restyled with it.
class ThemeManager : public Engine::Component {
public:
    Engine::Handle<Engine::UI::UIDocument> document;
    std::vector<ThemeSettings> themeSettings;
    bool isDebug = false;

    template <class V>
    void VisitFields(V& v) {
        v("document", document);
        v("themeSettings", themeSettings);
        v("isDebug", isDebug);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ApplyTheme(const std::string& theme);
    void OnAspectRatioUpdated(MediaAspectRatio ratio);

    // The tail of input from the last delimiter on (the delimiter included); empty without one.
    static std::string GetSuffix(const std::string& input, const std::string& delimiter);
    int GetThemeIndex(const std::string& name) const;
    std::shared_ptr<const Engine::UI::StyleSheet> GetThemeStyleSheet(const std::string& name) const;
    std::shared_ptr<Engine::UI::PanelSettings> GetPanelSettings(const std::string& name) const;

    const std::string& CurrentTheme() const { return _currentTheme; }

private:
    struct Loaded {
        std::shared_ptr<const Engine::UI::StyleSheet> sheet;
        std::shared_ptr<Engine::UI::PanelSettings> settings;
    };
    Engine::UI::UIDocument* Document();

    std::string _currentTheme;
    std::vector<Loaded> _loaded;  // one per entry of themeSettings
    // The document's settings when no theme gave it any, copied so that a theme sheet set on
    // them stays this document's.
    std::shared_ptr<Engine::UI::PanelSettings> _ownSettings;
    Engine::Subscription _themeChanged;
    Engine::Subscription _aspectChanged;
};

}  // namespace Quoril::UI
