#pragma once
#include "Scripts/GamePlay/UI/UIView.h"
#include "core/Event.h"
#include "di/Resolver.h"

namespace Engine::UI {
class Button;
class Label;
}  // namespace Engine::UI
namespace Gameplay::SO {
class Bindings;
}
namespace Quoril::DataSave {
class PlayerResourceData;
}

namespace Gameplay::UI::MainMenuViews {

class SettingsView;

// The main menu's coin bar ("OptionsBar"): the saved coins, which the upgrade screen changes
// through the binding hub, and the gear that opens the settings page.
class OptionBarView : public UIView, public Engine::IInjectable {
public:
    explicit OptionBarView(Engine::UI::VisualElement* root) : UIView(root, false) {}

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(SO::Bindings& bindings, Quoril::DataSave::PlayerResourceData& playerResourceData);
    void OnCoinCountChanged(int count);
    void Dispose() override;

    MainMenuViews::SettingsView* SettingView = nullptr;

    Engine::UI::Label* CoinLabel() const { return _coinLabel; }
    Engine::UI::Button* SettingsButton() const { return _settingsBtn; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

private:
    SO::Bindings* _bindings = nullptr;
    Engine::UI::Label* _coinLabel = nullptr;
    Engine::UI::VisualElement* _coinIcon = nullptr;
    Engine::UI::Button* _settingsBtn = nullptr;
    Engine::Subscription _coinCountSubscription;
};

}  // namespace Gameplay::UI::MainMenuViews
