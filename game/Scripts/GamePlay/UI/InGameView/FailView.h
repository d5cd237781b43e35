#pragma once
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/UI/InGameView/LevelEndView.h"
#include "bus/MessageInterfaces.h"
#include "core/Subscription.h"

namespace Gameplay::UI::InGameView {

// The fail screen ("FailScreen"): at the lost message it shows this level's progress with one
// decimal and the coins earned, saves and shows itself.
class FailView : public LevelEndView, public Engine::IInjectable {
public:
    using LevelEndView::LevelEndView;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Engine::ISubscriber<Messages::GameFailMessage>& gameFailSubscriber, SO::Bindings& bindings,
                          Quoril::DataSave::PlayerResourceData& resourceData, Quoril::DataSave::GameData& gameData);

    void OnFailGame(const Messages::GameFailMessage& message);
    // Input off, the texts, the save, then the animated show.
    void Show() override;

private:
    Engine::Subscription _gameFailSubscription;
};

}  // namespace Gameplay::UI::InGameView
