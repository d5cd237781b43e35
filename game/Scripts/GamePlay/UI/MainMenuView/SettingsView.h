#pragma once
#include "Scripts/GamePlay/UI/UIView.h"
#include "di/Resolver.h"

class SlideToggle;
namespace Engine::UI {
class Button;
}
namespace Controllers {
class HapticControlller;
}
namespace Quoril::DataSave {
class SettingsData;
}

namespace Gameplay::UI::MainMenuViews {

// The main menu's settings page ("SettingsPage"): the vibration and sound switches write their
// flags into the save data, which reaches the file with the next save; the page never saves.
class SettingsView : public UIView, public Engine::IInjectable {
public:
    explicit SettingsView(Engine::UI::VisualElement* root) : UIView(root, true) {}

    void Inject(Engine::IObjectResolver& resolver) override;
    // Sets both switches from the settings the way a tap would: a switch that changes runs its
    // handler (and its haptic) now.
    void InjectDependencies(Quoril::DataSave::SettingsData& settingsData);

    void Show() override;
    void Hide() override;

    void OnSoundToggleChanged(bool isOn);
    void OnVibrationToggleChanged(bool isOn);

    Engine::UI::Button* CloseButton() const { return _closeBtn; }
    SlideToggle* SoundToggle() const { return _soundToggle; }
    SlideToggle* VibrationToggle() const { return _vibrationToggle; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

private:
    void PlaySoftImpact();

    Quoril::DataSave::SettingsData* _settingsData = nullptr;
    Engine::UI::Button* _closeBtn = nullptr;
    SlideToggle* _soundToggle = nullptr;
    SlideToggle* _vibrationToggle = nullptr;
    ::Controllers::HapticControlller* _hapticControlller = nullptr;
};

}  // namespace Gameplay::UI::MainMenuViews
