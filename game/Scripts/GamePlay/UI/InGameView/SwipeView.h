#pragma once
#include "Scripts/GamePlay/UI/InGameScreenState.h"
#include "Scripts/GamePlay/UI/InGameView/ISwipeView.h"
#include "Scripts/GamePlay/UI/UIView.h"

namespace Gameplay::UI::InGameView {

// The swipe hint ("SwipeTutorial"): a hand that swings from side to side while no catch runs.
// The swing is the style sheet's transitions on "hand_swipe" and "hand_yoyo"; each ended
// transition switches the classes once more. Once the level has its outcome the hint leaves and
// no later catch brings it back behind the end screen.
class SwipeView : public UIView, public ISwipeView {
public:
    static constexpr const char* SwipeClass = "hand_swipe";
    static constexpr const char* YoyoClass = "hand_yoyo";

    SwipeView(Engine::UI::VisualElement* root, InGameScreenState& screenState);

    void Show() override;
    void Hide() override;

    Engine::UI::VisualElement* Hand() const { return _handVisualElement; }

protected:
    void SetVisualElements() override;

private:
    void ToggleHand();

    InGameScreenState& _screenState;
    Engine::Subscription _levelEnded;
    Engine::UI::VisualElement* _handVisualElement = nullptr;
    const char* yoyoClass = "hand-yoyo";
    bool _loopRegistered = false;
};

}  // namespace Gameplay::UI::InGameView
