/*
 * Holds what the end screens share. InjectLevelEnd records the coin count at the start, against
 * which ShowEarnedCoins later measures the gain, so it has to run before play adds coins. Saving
 * and leaving both start work that outlives the call and is not awaited here. The collect button
 * leads to the main menu through the shared screen state.
 */
#include "Scripts/GamePlay/UI/InGameView/LevelEndView.h"

#include <exception>

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "Scripts/Utils/Extensions.h"
#include "core/Log.h"
#include "tasks/TaskScheduler.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace Gameplay::UI::InGameView {

namespace {

// The name is taken by value so that it lives in the coroutine across the await; the game data is
// a reference and must outlive the save. Catching here keeps a failed save from disturbing the
// screen.
Engine::Task<void> SaveLogged(Quoril::DataSave::GameData& gameData, std::string who) {
    try {
        co_await gameData.Save();
    } catch (const std::exception& e) {
        Engine::Log::Error(who + ": the save failed: " + e.what());
    }
}

}  // namespace

LevelEndView::LevelEndView(Engine::UI::VisualElement* root, InGameScreenState& screenState)
    : UIView(root, true), _screenState(screenState) {}

void LevelEndView::SetVisualElements() {
    _collectBtn = &Require<Engine::UI::Button>("CollectBtn");
    _collectedCoinLabel = &Require<Engine::UI::Label>("CoinPriceLabel");
    _completedWaveLabel = &Require<Engine::UI::Label>("CrrSection");
}

void LevelEndView::RegisterButtonCallbacks() {
    _collectBtn->RegisterCallback<Engine::UI::ClickEvent>([this](Engine::UI::ClickEvent&) { OnCollect(); }).Forget();
}

void LevelEndView::InjectLevelEnd(Gameplay::SO::Bindings& bindings, Quoril::DataSave::PlayerResourceData& resourceData,
                                  Quoril::DataSave::GameData& gameData, GamePlay::SceneLoader& sceneLoader,
                                  Controllers::InputController* inputController) {
    _bindings = &bindings;
    _resourceData = &resourceData;
    _gameData = &gameData;
    _sceneLoader = &sceneLoader;
    _inputController = inputController;
    // The baseline goes through the same conversion the hub uses, and is kept as an int.
    _startCoin = GamePlay::GameplayState::CoinsForHub(resourceData.CoinCount);
}

void LevelEndView::Show() { ShowWithAnimation(); }

void LevelEndView::ShowEarnedCoins() {
    // Holding 150 coins after starting with 120 passes 30 to the formatter.
    _collectedCoinLabel->SetText(
        Utils::Extensions::FormatNumber(_resourceData->CoinCount - static_cast<float>(_startCoin)));
}

void LevelEndView::SwitchInputOff() {
    // The handle is tested because the controller may be absent.
    if (_inputController) _inputController->CloseForLevel();
}

void LevelEndView::SaveGame(const char* who) {
    // Run under the application, not the level, so that leaving for the menu does not tie the save
    // to the scene being unloaded.
    Engine::RunUnderApplication([&] { return SaveLogged(*_gameData, who); }).Forget();
}

void LevelEndView::OnCollect() {
    // Stops the button from taking further clicks, so a second tap cannot start a second load
    // while the first one runs.
    _collectBtn->SetPickingMode(Engine::UI::PickingMode::Ignore);
    _screenState.LeaveLevel(_sceneLoader);
}

}  // namespace Gameplay::UI::InGameView
