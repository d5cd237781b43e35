/*
 * Turns a won game into the level-end screen: the game-win message leads to OnWinGame, which fills
 * the labels, records the level, saves and shows the view. Inject must run before a message can
 * arrive, since it sets the pointers that the handler uses and makes the subscription last. The
 * general level-end dependencies go to the LevelEndView base through InjectLevelEnd.
 */
#include "Scripts/GamePlay/UI/InGameView/WinView.h"

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/PlayerProgressData.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/LevelVisualData.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "ui/Label.h"

namespace Gameplay::UI::InGameView {

void WinView::Inject(Engine::IObjectResolver& resolver) {
    _sceneLoader = &resolver.Resolve<GamePlay::SceneLoader>();
    _inputGate = &resolver.Resolve<Controllers::InputController>();
    _progressData = &resolver.Resolve<Quoril::DataSave::PlayerProgressData>();
    _levelVisualData = &resolver.Resolve<SO::LevelVisualData>();
    InjectDependency(resolver.Resolve<Engine::ISubscriber<Messages::GameWinMessage>>(), resolver.Resolve<SO::Bindings>(),
                     resolver.Resolve<Quoril::DataSave::PlayerResourceData>(),
                     resolver.Resolve<Quoril::DataSave::GameData>());
}

void WinView::InjectDependency(Engine::ISubscriber<Messages::GameWinMessage>& gameWinSubscriber, SO::Bindings& bindings,
                               Quoril::DataSave::PlayerResourceData& resourceData,
                               Quoril::DataSave::GameData& gameData) {
    // The scene loader is dereferenced here, so Inject has to set _sceneLoader before it calls
    // this method.
    InjectLevelEnd(bindings, resourceData, gameData, *_sceneLoader, _inputGate.Get());
    _gameWinSubscription =
        gameWinSubscriber.Subscribe([this](const Messages::GameWinMessage& message) { OnWinGame(message); });
}

void WinView::SetVisualElements() {
    LevelEndView::SetVisualElements();
    _crrSection = _completedWaveLabel;
    _targetSection = &Require<Engine::UI::Label>("NextSection");
}

void WinView::OnWinGame(const Messages::GameWinMessage&) {
    // When the screen state refuses the end of the level, nothing below runs: no progress is
    // recorded and nothing is saved.
    if (!_screenState.TryEndLevel()) return;
    _crrSection->SetText("100%");
    ShowEarnedCoins();
    // Progress changes before SaveGame, so the save already holds the completed level.
    _progressData->LevelCompleted(_levelVisualData->LevelCount());
    SaveGame("WinView");
    SwitchInputOff();
    Show();
}

}  // namespace Gameplay::UI::InGameView
