#pragma once
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/UI/InGameView/LevelEndView.h"
#include "bus/MessageInterfaces.h"
#include "core/Subscription.h"

namespace Quoril::DataSave {
class PlayerProgressData;
}
namespace Gameplay::SO {
struct LevelVisualData;
}

namespace Gameplay::UI::InGameView {

// The win screen ("WinScreen"): at the won message it shows "100%" and the coins earned,
// completes the level (the next one opens and becomes current), saves and shows itself.
class WinView : public LevelEndView, public Engine::IInjectable {
public:
    using LevelEndView::LevelEndView;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Engine::ISubscriber<Messages::GameWinMessage>& gameWinSubscriber, SO::Bindings& bindings,
                          Quoril::DataSave::PlayerResourceData& resourceData, Quoril::DataSave::GameData& gameData);

    void OnWinGame(const Messages::GameWinMessage& message);

protected:
    void SetVisualElements() override;

private:
    Engine::UI::Label* _crrSection = nullptr;
    Engine::UI::Label* _targetSection = nullptr;
    Quoril::DataSave::PlayerProgressData* _progressData = nullptr;
    SO::LevelVisualData* _levelVisualData = nullptr;
    Engine::Subscription _gameWinSubscription;
};

}  // namespace Gameplay::UI::InGameView
