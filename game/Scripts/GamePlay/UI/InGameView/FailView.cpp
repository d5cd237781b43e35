/*
 * Shows the fail screen when the fail message arrives. Injection stores the services and
 * subscribes; the message then leads through OnFailGame to Show, but only if no outcome was taken
 * before. Show fills the labels from the bindings and resource data, starts a save and plays the
 * animation.
 */
#include "Scripts/GamePlay/UI/InGameView/FailView.h"

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "Scripts/Utils/NumberFormat.h"
#include "ui/Label.h"

namespace Gameplay::UI::InGameView {

void FailView::Inject(Engine::IObjectResolver& resolver) {
    // The scene loader and input controller must be stored first, because InjectDependency reads
    // both members instead of taking them as parameters.
    _sceneLoader = &resolver.Resolve<GamePlay::SceneLoader>();
    _inputGate = &resolver.Resolve<Controllers::InputController>();
    InjectDependency(resolver.Resolve<Engine::ISubscriber<Messages::GameFailMessage>>(),
                     resolver.Resolve<SO::Bindings>(), resolver.Resolve<Quoril::DataSave::PlayerResourceData>(),
                     resolver.Resolve<Quoril::DataSave::GameData>());
}

void FailView::InjectDependency(Engine::ISubscriber<Messages::GameFailMessage>& gameFailSubscriber,
                                SO::Bindings& bindings, Quoril::DataSave::PlayerResourceData& resourceData,
                                Quoril::DataSave::GameData& gameData) {
    InjectLevelEnd(bindings, resourceData, gameData, *_sceneLoader, _inputGate.Get());
    _gameFailSubscription =
        gameFailSubscriber.Subscribe([this](const Messages::GameFailMessage& message) { OnFailGame(message); });
}

void FailView::OnFailGame(const Messages::GameFailMessage&) {
    // Win and fail compete for the same outcome, so a fail message after a win changes nothing on
    // screen and saves nothing.
    if (!_screenState.TryEndLevel()) return;
    Show();
}

void FailView::Show() {
    SwitchInputOff();
    // Level progress is a fraction: 0.5 becomes 50 and reads "50.0%".
    _completedWaveLabel->SetText(Utils::NumberFormat::ToString(_bindings->LevelProgress() * 100.f, "F1") + "%");
    ShowEarnedCoins();
    // The save is only started here, so the animation does not wait for it.
    SaveGame("FailView");
    ShowWithAnimation();
}

}  // namespace Gameplay::UI::InGameView
