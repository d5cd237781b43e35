#pragma once
#include "Scripts/GamePlay/UI/UIView.h"
#include "di/Resolver.h"

namespace Engine::UI {
class Button;
}
namespace Controllers {
class HapticControlller;
}
namespace Quoril::DataSave {
class SettingsData;
}
namespace GamePlay {
class SceneLoader;
}
namespace Gameplay::Controllers {
class InputController;
}

namespace Gameplay::UI {
class InGameScreenState;
}

namespace Gameplay::UI::InGameView {

// The pause menu ("PauseScreen"): once its show has ended the game stands still; Resume lets it
// run again, the two switches flip the sound and vibration settings (saved with the next save),
// and Home asks in a pop-up before Quit leaves for the main menu.
class SettingsView : public UIView, public Engine::IInjectable {
public:
    static constexpr const char* SoundEnableClass = "sound-enable";
    static constexpr const char* SoundDisableClass = "sound-disable";
    static constexpr const char* VibrationEnableClass = "vibration-enable";
    static constexpr const char* VibrationDisableClass = "vibration-disable";

    SettingsView(Engine::UI::VisualElement* root, InGameScreenState& screenState)
        : UIView(root, true), _screenState(screenState) {}

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependencies(Quoril::DataSave::SettingsData& settingsData, GamePlay::SceneLoader& sceneLoader);

    // The animated show; the game pauses when it has ended.
    void Show() override;
    void FinishedShowAnim() override;

    void OnResume();
    void OnHome();
    void OnQuit();
    void OnClose();
    void OnSound();
    void OnVibration();

    Engine::UI::VisualElement* Popup() const { return _popup; }
    Engine::UI::Button* ResumeButton() const { return _resumeBtn; }
    Engine::UI::Button* HomeButton() const { return _homeBtn; }
    Engine::UI::Button* SoundButton() const { return _soundBtn; }
    Engine::UI::Button* VibrationButton() const { return _vibrationBtn; }
    Engine::UI::Button* QuitButton() const { return _quitBtn; }
    Engine::UI::Button* CloseButton() const { return _closeBtn; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

private:
    void ShowSound();
    void ShowVibration();

    ::Controllers::HapticControlller* _hapticControlller = nullptr;
    Engine::UI::Button* _resumeBtn = nullptr;
    Engine::UI::Button* _homeBtn = nullptr;
    Engine::UI::Button* _soundBtn = nullptr;
    Engine::UI::Button* _vibrationBtn = nullptr;
    Quoril::DataSave::SettingsData* _settingsData = nullptr;
    GamePlay::SceneLoader* _sceneLoad = nullptr;
    Engine::UI::VisualElement* _popup = nullptr;
    Engine::UI::Button* _quitBtn = nullptr;
    Engine::UI::Button* _closeBtn = nullptr;
    InGameScreenState& _screenState;
    Engine::Handle<Gameplay::Controllers::InputController> _inputController;
};

}  // namespace Gameplay::UI::InGameView
