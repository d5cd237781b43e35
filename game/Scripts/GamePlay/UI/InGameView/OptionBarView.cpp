/*
 * Drives the bar shown during play: wave text, level and perk progress, and coins. After
 * injection, changes in the bindings arrive as events and each handler writes straight to its
 * element. Start, called separately once layout exists, converts the positions of the coin and
 * perk icons into world points for the effects data. Dispose drops the event subscriptions.
 */
#include "Scripts/GamePlay/UI/InGameView/OptionBarView.h"

#include "Scripts/GamePlay/Controllers/VfxHelperData.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/UI/InGameView/SettingsView.h"
#include "Scripts/Utils/ExtensionMethods.h"
#include "Scripts/Utils/Extensions.h"
#include "Scripts/Utils/VistelExtentions.h"
#include "core/Log.h"
#include "render/Camera.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/UIDocument.h"

namespace Gameplay::UI::InGameView {

using Engine::UI::VisualElement;

void OptionBarView::SetVisualElements() {
    _settingsBtn = &Require<Engine::UI::Button>("options-pause-btn");
    _waveInfoLabel = &Require<Engine::UI::Label>("WaveLabel");
    // Two elements are named "BarProgress", one under each progress panel, so each is searched for
    // inside its own parent.
    _levelProgressBar = &RequireIn<VisualElement>(Require("LevelProgress"), "BarProgress");
    VisualElement& perkProgress = Require("PerkProgress");
    _perkProgressBar = &RequireIn<VisualElement>(perkProgress, "BarProgress");
    VisualElement& coin = Require("options--coin");
    _coinLabel = &RequireIn<Engine::UI::Label>(coin, "coin--label");
    _coinOptions = coin.Q("coin--icon");
    _perkCountLabel = &RequireIn<Engine::UI::Label>(perkProgress, "PerkLvlLabel");
    _perkCountLabel->SetText("1");
    if (!_coinOptions) Engine::Log::Error("1 _coinOptions null");
    // Both bars begin empty, scaled to zero width until the first progress event.
    _perkProgressBar->Style().SetScale(Engine::Vector2{0.f, 1.f});
    _levelProgressBar->Style().SetScale(Engine::Vector2{0.f, 1.f});
    // The icon reacts to the label's text changing, not to the coin event, so an update that
    // formats to the same text is not meant to animate it.
    _coinLabel->RegisterValueChangedCallback<std::string>([this](Engine::UI::ChangeEvent<std::string>&) {
        Utils::VistelExtentions::ScaleUpDownAnimation(_coinOptions, 1.1f, 150);
    }).Forget();
}

void OptionBarView::RegisterButtonCallbacks() {
    _settingsBtn->clicked.Add([this] {
        // The settings view is read at click time, so it may be set after this handler is
        // registered; until then a click does nothing.
        if (SettingsView) SettingsView->Show();
    }).Forget();
}

void OptionBarView::Inject(Engine::IObjectResolver& resolver) {
    _vfxHelperData = &resolver.Resolve<Controllers::VfxHelperData>();
    InjectDependence(resolver.Resolve<SO::Bindings>());
}

// The handlers capture this, so the subscriptions are kept as members and must be dropped before
// the view goes away.
void OptionBarView::InjectDependence(SO::Bindings& bindings) {
    _bindings = &bindings;
    _perkProgressSubscription = bindings.OnChangedPerkProgress.Add([this](float p) { OnPerkProgressChanged(p); });
    _levelProgressSubscription = bindings.OnChangedLevelProgress.Add([this](float p) { OnLevelProgressChanged(p); });
    _coinCountSubscription = bindings.OnCoinCountChanged.Add([this](int c) { OnCoinCountChanged(c); });
    _waveInfoSubscription = bindings.OnWaveInfoChanged.Add([this](const std::string& s) { OnWaveInfoChanged(s); });
}

void OptionBarView::UnSubscriveEvents() {
    // Assigning an empty subscription releases the old one.
    _perkProgressSubscription = {};
    _levelProgressSubscription = {};
    _coinCountSubscription = {};
    _waveInfoSubscription = {};
}

void OptionBarView::Dispose() { UnSubscriveEvents(); }

void OptionBarView::OnWaveInfoChanged(const std::string& info) { _waveInfoLabel->SetText(info); }

void OptionBarView::OnLevelProgressChanged(float progress) {
    _levelProgressBar->Style().SetScale(Engine::Vector2{progress, 1.f});
}

void OptionBarView::OnPerkProgressChanged(float progress) {
    // Every update that reaches a whole bar counts one perk, as the loot controller sends them.
    if (static_cast<long long>(progress) >= 1) {
        // The cast truncates: 0.99 gives 0 and leaves the count, while 1.0 and 2.5 both add
        // exactly one.
        ++_perkCount;
        _perkCountLabel->SetText(std::to_string(_perkCount));
    }
    _perkProgressBar->Style().SetScale(Engine::Vector2{progress, 1.f});
}

void OptionBarView::OnCoinCountChanged(int count) { _coinLabel->SetText(Utils::Extensions::FormatNumber(count)); }

// Goes from the element's centre in panel space to a screen point, then to the world at the main
// camera's depth. An element at x 100 with width 40 is taken at x 120.
Engine::Vector3 OptionBarView::WorldPointOf(VisualElement& element) const {
    const Engine::RectF bound = element.WorldBound();
    const Engine::Vector2 centre{bound.x + bound.w / 2.f, bound.y + bound.h / 2.f};
    // Screen conversion is relative to the whole document's root; the view's own root is only the
    // fallback when no document was set.
    VisualElement* root = _document ? _document->RootVisualElement() : _rootElement;
    const Engine::Vector2 screen = Main::Project::Scripts::Utils::ExtensionMethods::GetScreenCoordinate(centre, *root);
    Engine::Camera* camera = Engine::Camera::Main();
    const float depth = camera ? camera->depth : 0.f;
    Engine::Vector3 world =
        Main::Project::Scripts::Utils::ExtensionMethods::ScreenPosToWorldPos(screen, camera, depth);
    // Flattened onto the z = 0 plane whatever depth was used for the conversion.
    world.z = 0.f;
    return world;
}

// Does nothing before injection. The points are computed once, so a later change of layout or
// camera does not move them unless this runs again. Without a coin icon the coin target keeps its
// previous value.
void OptionBarView::Start() {
    if (!_vfxHelperData) return;
    if (_coinOptions) _vfxHelperData->targetPosition = WorldPointOf(*_coinOptions);
    _vfxHelperData->xpTargetPosition = WorldPointOf(RequireIn<VisualElement>(Require("PerkProgress"), "PerkLvlIcon"));
}

}  // namespace Gameplay::UI::InGameView
