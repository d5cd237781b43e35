#pragma once
#include <string>

#include "Scripts/GamePlay/UI/UIView.h"
#include "core/Event.h"
#include "di/Resolver.h"

namespace Engine::UI {
class Button;
class Label;
class UIDocument;
}  // namespace Engine::UI
namespace Gameplay::SO {
class Bindings;
}
namespace Gameplay::Controllers {
struct VfxHelperData;
}

namespace Gameplay::UI::InGameView {

class SettingsView;

// The HUD band ("GameplayOptionsBar"): the wave text, the level bar, the perk bar with the perk
// count, the coin counter and the pause button. It follows the binding hub from its injection to
// its disposal.
class OptionBarView : public UIView, public Engine::IInjectable {
public:
    explicit OptionBarView(Engine::UI::VisualElement* root) : UIView(root, false) {}

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependence(SO::Bindings& bindings);
    // Writes where the reward tokens fly: the world points of the coin icon and the perk icon.
    void Start() override;
    void Dispose() override;

    void OnWaveInfoChanged(const std::string& info);
    void OnLevelProgressChanged(float progress);
    void OnPerkProgressChanged(float progress);
    void OnCoinCountChanged(int count);

    void SetDocument(Engine::UI::UIDocument* document) { _document = document; }
    void SetSettingsView(SettingsView* settingsView) { SettingsView = settingsView; }

    Engine::UI::Label* WaveInfoLabel() const { return _waveInfoLabel; }
    Engine::UI::Label* CoinLabel() const { return _coinLabel; }
    Engine::UI::Label* PerkCountLabel() const { return _perkCountLabel; }
    Engine::UI::VisualElement* LevelProgressBar() const { return _levelProgressBar; }
    Engine::UI::VisualElement* PerkProgressBar() const { return _perkProgressBar; }
    Engine::UI::VisualElement* CoinIcon() const { return _coinOptions; }
    Engine::UI::Button* SettingsButton() const { return _settingsBtn; }
    int PerkCount() const { return _perkCount; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

private:
    void UnSubscriveEvents();
    Engine::Vector3 WorldPointOf(Engine::UI::VisualElement& element) const;

    SO::Bindings* _bindings = nullptr;
    Engine::UI::VisualElement* _levelProgressBar = nullptr;
    Engine::UI::VisualElement* _perkProgressBar = nullptr;
    Engine::UI::VisualElement* _coinOptions = nullptr;
    Engine::UI::Label* _coinLabel = nullptr;
    Engine::UI::Label* _waveInfoLabel = nullptr;
    Engine::UI::UIDocument* _document = nullptr;
    Engine::UI::Button* _settingsBtn = nullptr;
    Controllers::VfxHelperData* _vfxHelperData = nullptr;
    InGameView::SettingsView* SettingsView = nullptr;
    Engine::UI::Label* _perkCountLabel = nullptr;
    int _perkCount = 1;
    Engine::Subscription _perkProgressSubscription;
    Engine::Subscription _levelProgressSubscription;
    Engine::Subscription _coinCountSubscription;
    Engine::Subscription _waveInfoSubscription;
};

}  // namespace Gameplay::UI::InGameView
