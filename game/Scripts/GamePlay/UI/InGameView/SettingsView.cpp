/*
 * Runs the pause menu: its buttons, its two setting switches and the pop-up that confirms leaving.
 * Show takes touch input away at once, FinishedShowAnim adds the pause, and OnResume gives both
 * back. SetVisualElements must run before Inject, because injection ends by drawing the switches
 * on the buttons found there. A switch handler flips the stored flag first and then redraws from
 * it, so the settings object remains the source of what is displayed.
 */
#include "Scripts/GamePlay/UI/InGameView/SettingsView.h"

#include "Quoril/DataSave/SettingsData.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "ui/Button.h"

namespace Gameplay::UI::InGameView {

using Engine::UI::Button;
using Engine::UI::Display;

void SettingsView::SetVisualElements() {
    _popup = &Require("Popup");
    _resumeBtn = &Require<Button>("ResumBtn");
    _soundBtn = &Require<Button>("SoundSetting");
    _vibrationBtn = &Require<Button>("VibrationSettings");
    _homeBtn = &Require<Button>("HomeBtn");
    // Quit and close are looked up inside the pop-up, so they must stay under it in the document.
    _quitBtn = &RequireIn<Button>(*_popup, "QuitBtn");
    _closeBtn = &RequireIn<Button>(*_popup, "CloseBtn");
    _quitBtn->clicked.Add([this] { OnQuit(); }).Forget();
    _closeBtn->clicked.Add([this] { OnClose(); }).Forget();
    _popup->Style().SetDisplay(Display::None);
    // The switches only show the setting: taps belong to the buttons around them.
    for (Button* button : {_soundBtn, _vibrationBtn})
        if (auto* toggle = button->Q<SlideToggle>())
            toggle->Visit([](Engine::UI::VisualElement& e) {
                e.SetPickingMode(Engine::UI::PickingMode::Ignore);
                return true;
            });
}

void SettingsView::RegisterButtonCallbacks() {
    _resumeBtn->clicked.Add([this] { OnResume(); }).Forget();
    _soundBtn->clicked.Add([this] { OnSound(); }).Forget();
    _vibrationBtn->clicked.Add([this] { OnVibration(); }).Forget();
    _homeBtn->clicked.Add([this] { OnHome(); }).Forget();
}

void SettingsView::Inject(Engine::IObjectResolver& resolver) {
    _hapticControlller = &resolver.Resolve<::Controllers::HapticControlller>();
    _inputController = &resolver.Resolve<Controllers::InputController>();
    InjectDependencies(resolver.Resolve<Quoril::DataSave::SettingsData>(), resolver.Resolve<GamePlay::SceneLoader>());
}

// The switches are drawn as soon as the settings arrive, so the menu shows the stored values
// before its first opening.
void SettingsView::InjectDependencies(Quoril::DataSave::SettingsData& settingsData, GamePlay::SceneLoader& sceneLoader) {
    _settingsData = &settingsData;
    _sceneLoad = &sceneLoader;
    ShowVibration();
    ShowSound();
}

void SettingsView::ShowSound() {
    // Both classes are removed before one is added, so repeated calls leave exactly one of them on
    // the button.
    _soundBtn->RemoveClass(SoundDisableClass);
    _soundBtn->RemoveClass(SoundEnableClass);
    // The stored flag is inverted: IsCloseSound true means sound off, which gives the disable
    // class and a toggle set to false.
    _soundBtn->AddClass(_settingsData->IsCloseSound ? SoundDisableClass : SoundEnableClass);
    if (auto* toggle = _soundBtn->Q<SlideToggle>()) toggle->SetIsOn(!_settingsData->IsCloseSound);
}

void SettingsView::ShowVibration() {
    _vibrationBtn->RemoveClass(VibrationDisableClass);
    _vibrationBtn->RemoveClass(VibrationEnableClass);
    _vibrationBtn->AddClass(_settingsData->IsCloseVibration ? VibrationDisableClass : VibrationEnableClass);
    if (auto* toggle = _vibrationBtn->Q<SlideToggle>()) toggle->SetIsOn(!_settingsData->IsCloseVibration);
}

void SettingsView::Show() {
    // Taps on the menu never reach the field.
    _screenState.HoldInputOff(this, _inputController.Get());
    ShowWithAnimation();
}

// The hold is keyed by this view, and OnResume must release it with the same key.
void SettingsView::FinishedShowAnim() { _screenState.HoldPause(this); }

void SettingsView::OnResume() {
    _screenState.ReleasePause(this);
    HideWithAnimation();
    // Input returns as soon as the hide is started, not when its animation has ended.
    _screenState.ReleaseInput(this, _inputController.Get());
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::MediumImpact);
}

void SettingsView::OnHome() {
    // Home leaves the pause and input holds in place, so closing the pop-up returns to a menu that
    // is still paused.
    _popup->Style().SetDisplay(Display::Flex);
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::MediumImpact);
}

void SettingsView::OnQuit() {
    // Further taps are ignored from here on, so leaving is requested once.
    _quitBtn->SetPickingMode(Engine::UI::PickingMode::Ignore);
    _screenState.LeaveLevel(_sceneLoad);
}

void SettingsView::OnClose() { _popup->Style().SetDisplay(Display::None); }

void SettingsView::OnSound() {
    // The buttons are wired apart from injection, so a tap may come while there are no settings
    // yet; it is then ignored.
    if (!_settingsData) return;
    _settingsData->IsCloseSound = !_settingsData->IsCloseSound;
    ShowSound();
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::HeavyImpact);
}

void SettingsView::OnVibration() {
    if (!_settingsData) return;
    _settingsData->IsCloseVibration = !_settingsData->IsCloseVibration;
    ShowVibration();
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::HeavyImpact);
}

}  // namespace Gameplay::UI::InGameView
