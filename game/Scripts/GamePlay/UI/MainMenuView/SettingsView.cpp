/*
 * Connects two switches to the saved vibration and sound flags and gives a soft haptic when either
 * is handled. Initialize finds the elements and registers the handlers, so the values that
 * injection sets pass through the same handlers as a tap. Showing and hiding use the base class's
 * animated versions.
 */
#include "Scripts/GamePlay/UI/MainMenuView/SettingsView.h"

#include "Quoril/DataSave/SettingsData.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "ui/Button.h"

namespace Gameplay::UI::MainMenuViews {

void SettingsView::SetVisualElements() {
    _closeBtn = &Require<Engine::UI::Button>("CloseBtn");
    _vibrationToggle = &Require<SlideToggle>("vibration-settings");
    _soundToggle = &Require<SlideToggle>("sound-settings");
}

void SettingsView::RegisterButtonCallbacks() {
    _closeBtn->clicked.Add([this] { Hide(); }).Forget();
    _vibrationToggle->RegisterValueChangedCallback<bool>(
        [this](Engine::UI::ChangeEvent<bool>& e) { OnVibrationToggleChanged(e.newValue); })
        .Forget();
    _soundToggle->RegisterValueChangedCallback<bool>(
        [this](Engine::UI::ChangeEvent<bool>& e) { OnSoundToggleChanged(e.newValue); })
        .Forget();
}

void SettingsView::Inject(Engine::IObjectResolver& resolver) {
    // Resolved before the switches are set, because their handlers may already ask for a haptic.
    _hapticControlller = &resolver.Resolve<::Controllers::HapticControlller>();
    InjectDependencies(resolver.Resolve<Quoril::DataSave::SettingsData>());
}

void SettingsView::InjectDependencies(Quoril::DataSave::SettingsData& settingsData) {
    _settingsData = &settingsData;
    // The save stores "closed" flags while a switch shows "on", so the value is inverted both
    // ways: IsCloseVibration true gives a switch at false.
    _vibrationToggle->SetValue(!settingsData.IsCloseVibration);
    _soundToggle->SetValue(!settingsData.IsCloseSound);
}

void SettingsView::Show() { ShowWithAnimation(); }

// Initialize also calls this before SetVisualElements, so it may touch only the root.
void SettingsView::Hide() { HideWithAnimation(); }

void SettingsView::PlaySoftImpact() {
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::SoftImpact);
}

void SettingsView::OnVibrationToggleChanged(bool isOn) {
    if (!_settingsData) return;
    _settingsData->IsCloseVibration = !isOn;
    PlaySoftImpact();
}

void SettingsView::OnSoundToggleChanged(bool isOn) {
    if (!_settingsData) return;
    _settingsData->IsCloseSound = !isOn;
    PlaySoftImpact();
}

}  // namespace Gameplay::UI::MainMenuViews
