/*
 * Keeps a coin label in step with the player's balance and opens the settings page from a button.
 * Initialize looks up the elements and attaches their callbacks, then injection subscribes to
 * later counts and writes the first one. Both paths end in OnCoinCountChanged, which formats the
 * number, while a value change on the label pulses the icon beside it.
 */
#include "Scripts/GamePlay/UI/MainMenuView/OptionBarView.h"

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/UI/MainMenuView/SettingsView.h"
#include "Scripts/Utils/Extensions.h"
#include "Scripts/Utils/VistelExtentions.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace Gameplay::UI::MainMenuViews {

void OptionBarView::SetVisualElements() {
    _coinLabel = &Require<Engine::UI::Label>("options-bar__gold-count");
    _coinIcon = &Require("options-bar__gold-currency-icon");
    _settingsBtn = &Require<Engine::UI::Button>("options-bar__button");
    _coinLabel->RegisterValueChangedCallback<std::string>([this](Engine::UI::ChangeEvent<std::string>&) {
        Utils::VistelExtentions::ScaleUpDownAnimation(_coinIcon, 1.1f, 150);
    }).Forget();
}

void OptionBarView::RegisterButtonCallbacks() {
    _settingsBtn->clicked.Add([this] {
        // SettingView is read at click time, so its owner may assign it after Initialize; while it
        // is null a click does nothing.
        if (SettingView) SettingView->Show();
    }).Forget();
}

void OptionBarView::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(resolver.Resolve<SO::Bindings>(), resolver.Resolve<Quoril::DataSave::PlayerResourceData>());
}

void OptionBarView::InjectDependency(SO::Bindings& bindings, Quoril::DataSave::PlayerResourceData& playerResourceData) {
    _bindings = &bindings;
    _coinCountSubscription = bindings.OnCoinCountChanged.Add([this](int c) { OnCoinCountChanged(c); });
    // The subscription reports only later changes, so the current balance is written once here.
    OnCoinCountChanged(GamePlay::GameplayState::CoinsForHub(playerResourceData.CoinCount));
}

void OptionBarView::OnCoinCountChanged(int count) { _coinLabel->SetText(Utils::Extensions::FormatNumber(count)); }

void OptionBarView::Dispose() { _coinCountSubscription = {}; }

}  // namespace Gameplay::UI::MainMenuViews
