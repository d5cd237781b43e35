/*
 * Swaps the look of one UI document by theme name. Awake loads the sheet and panel settings of
 * each entry into a list parallel to themeSettings, and OnEnable subscribes to theme and aspect
 * ratio events. Both events end in ApplyTheme, which looks the name up and hands the loaded assets
 * to the document. The current theme's name is kept because its suffix is carried over to the next
 * aspect ratio.
 */
#include "Quoril/UI/Scripts/ThemeManager.h"

#include <algorithm>

#include "Quoril/UI/Scripts/MediaQueryEvents.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/Scene.h"
#include "ui/PanelSettings.h"
#include "ui/UIAssets.h"
#include "ui/UIDocument.h"

namespace Quoril::UI {

ENGINE_REGISTER_COMPONENT(ThemeManager, "ThemeManager");

void ThemeManager::Awake() {
    auto& assets = Engine::UI::UIAssets::Current();
    _loaded.clear();
    // An entry with two empty paths still gets a Loaded, since GetThemeIndex's result is used as
    // an index into both lists.
    for (const ThemeSettings& entry : themeSettings) {
        Loaded loaded;
        if (!entry.tss.empty()) loaded.sheet = assets.LoadStyleSheet(entry.tss);
        if (!entry.panelSettings.empty()) loaded.settings = assets.LoadPanelSettings(entry.panelSettings);
        _loaded.push_back(std::move(loaded));
    }
}

void ThemeManager::OnEnable() {
    if (themeSettings.empty()) return;
    _themeChanged = ThemeEvents::Current().ThemeChanged.Add([this](const std::string& theme) { ApplyTheme(theme); });
    _aspectChanged = MediaQueryEvents::Current().AspectRatioUpdated.Add(
        [this](MediaAspectRatio ratio) { OnAspectRatioUpdated(ratio); });
    // This only records the first theme as the source of the suffix; the document is not restyled
    // until an event arrives.
    _currentTheme = themeSettings.front().theme;
}

void ThemeManager::OnDisable() {
    _themeChanged.Dispose();
    _aspectChanged.Dispose();
}

void ThemeManager::OnAspectRatioUpdated(MediaAspectRatio ratio) {
    // With a current theme of "A--Red" the suffix is "--Red", so a ratio named "B" asks for
    // "B--Red".
    ApplyTheme(NameOf(ratio) + GetSuffix(_currentTheme, "--"));
}

Engine::UI::UIDocument* ThemeManager::Document() {
    if (Engine::UI::UIDocument* doc = document.Get()) return doc;
    for (Engine::Scene* scene : Engine::Application::Current().Scenes().LoadedScenes())
        if (auto* found = scene->FindComponent<Engine::UI::UIDocument>()) {
            // The first document found is remembered, so later calls skip the search while the
            // handle still resolves.
            document = found;
            return found;
        }
    return nullptr;
}

void ThemeManager::ApplyTheme(const std::string& theme) {
    Engine::UI::UIDocument* doc = Document();
    if (!doc) return;
    // Panel settings go first, because the sheet below is set on whichever settings the document
    // then has.
    if (auto settings = GetPanelSettings(theme)) doc->SetPanelSettings(settings);
    if (auto sheet = GetThemeStyleSheet(theme)) {
        const auto& current = doc->GetPanelSettings();
        // Settings from a theme entry or from an earlier clone are changed in place. Others are
        // cloned first, so the sheet does not reach another user of them.
        const bool mine = current == _ownSettings ||
                          std::any_of(_loaded.begin(), _loaded.end(), [&](const Loaded& l) { return l.settings == current; });
        if (!mine) {
            _ownSettings = current->Clone();
            doc->SetPanelSettings(_ownSettings);
        }
        doc->GetPanelSettings()->SetThemeStyleSheet(sheet);
    }
    _currentTheme = theme;
}

std::string ThemeManager::GetSuffix(const std::string& input, const std::string& delimiter) {
    if (delimiter.empty()) return {};
    // The search runs from the end: "A--x--y" gives "--y".
    const size_t at = input.rfind(delimiter);
    return at == std::string::npos ? std::string() : input.substr(at);
}

int ThemeManager::GetThemeIndex(const std::string& name) const {
    if (name.empty()) return -1;
    for (size_t i = 0; i < themeSettings.size(); ++i)
        if (themeSettings[i].theme == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const Engine::UI::StyleSheet> ThemeManager::GetThemeStyleSheet(const std::string& name) const {
    const int i = GetThemeIndex(name);
    return i < 0 || static_cast<size_t>(i) >= _loaded.size() ? nullptr : _loaded[static_cast<size_t>(i)].sheet;
}

std::shared_ptr<Engine::UI::PanelSettings> ThemeManager::GetPanelSettings(const std::string& name) const {
    const int i = GetThemeIndex(name);
    return i < 0 || static_cast<size_t>(i) >= _loaded.size() ? nullptr : _loaded[static_cast<size_t>(i)].settings;
}

}  // namespace Quoril::UI
