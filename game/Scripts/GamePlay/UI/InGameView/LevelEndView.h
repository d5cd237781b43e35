#pragma once
#include "Scripts/GamePlay/UI/UIView.h"
#include "di/Resolver.h"

namespace Engine::UI {
class Button;
class Label;
}  // namespace Engine::UI
namespace Quoril::DataSave {
class GameData;
class PlayerResourceData;
}  // namespace Quoril::DataSave
namespace Gameplay::SO {
class Bindings;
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

// The common part of the win and fail screens: the coins earned in this level, the progress
// label, the collect button that leaves for the main menu, and the save.
class LevelEndView : public UIView {
public:
    LevelEndView(Engine::UI::VisualElement* root, InGameScreenState& screenState);

    // The animated show.
    void Show() override;

    Engine::UI::Label* CollectedCoinLabel() const { return _collectedCoinLabel; }
    Engine::UI::Label* CompletedWaveLabel() const { return _completedWaveLabel; }
    Engine::UI::Button* CollectButton() const { return _collectBtn; }
    int StartCoin() const { return _startCoin; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

    // Keeps the level's services and the coins held when the level started (whole coins).
    void InjectLevelEnd(Gameplay::SO::Bindings& bindings, Quoril::DataSave::PlayerResourceData& resourceData,
                        Quoril::DataSave::GameData& gameData, GamePlay::SceneLoader& sceneLoader,
                        Controllers::InputController* inputController);
    // Once the level is over, touch input stays off for the rest of it.
    void SwitchInputOff();
    // FormatNumber of the coins now held minus the coins at the start.
    void ShowEarnedCoins();
    // Fire-and-forget under the application; a failure is logged and the screen goes on.
    void SaveGame(const char* who);
    void OnCollect();

    Engine::Handle<Controllers::InputController> _inputController;
    Engine::UI::Button* _collectBtn = nullptr;
    Engine::UI::Label* _collectedCoinLabel = nullptr;
    Engine::UI::Label* _completedWaveLabel = nullptr;
    int _startCoin = 0;
    Gameplay::SO::Bindings* _bindings = nullptr;
    Quoril::DataSave::PlayerResourceData* _resourceData = nullptr;
    Quoril::DataSave::GameData* _gameData = nullptr;
    GamePlay::SceneLoader* _sceneLoader = nullptr;
    InGameScreenState& _screenState;
    // Read at injection, handed to the base with the rest.
    Engine::Handle<Controllers::InputController> _inputGate;
};

}  // namespace Gameplay::UI::InGameView
