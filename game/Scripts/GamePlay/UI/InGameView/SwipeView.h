#pragma once
#include "Scripts/GamePlay/UI/InGameView/ISwipeView.h"
#include "Scripts/GamePlay/UI/UIView.h"

namespace Gameplay::UI::InGameView {

// The swipe hint ("SwipeTutorial"): a hand that swings from side to side while no catch runs.
// The swing is the style sheet's transitions on "hand_swipe" and "hand_yoyo"; each ended
// transition switches the classes once more.
class SwipeView : public UIView, public ISwipeView {
public:
    static constexpr const char* SwipeClass = "hand_swipe";
    static constexpr const char* YoyoClass = "hand_yoyo";

    explicit SwipeView(Engine::UI::VisualElement* root) : UIView(root, false) {}

    void Show() override;
    void Hide() override;

    Engine::UI::VisualElement* Hand() const { return _handVisualElement; }

protected:
    void SetVisualElements() override;

private:
    void ToggleHand();

    Engine::UI::VisualElement* _handVisualElement = nullptr;
    const char* yoyoClass = "hand-yoyo";
    bool _loopRegistered = false;
};

}  // namespace Gameplay::UI::InGameView
