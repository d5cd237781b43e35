/*
 * Shows a hand hint that keeps swinging by swapping two style classes. Show sets the starting
 * class and schedules the first swap; each ended translate transition then triggers the next one.
 */
#include "Scripts/GamePlay/UI/InGameView/SwipeView.h"

namespace Gameplay::UI::InGameView {

SwipeView::SwipeView(Engine::UI::VisualElement* root, InGameScreenState& screenState)
    : UIView(root, false), _screenState(screenState) {
    _levelEnded = _screenState.levelEnded.Add([this] {
        // The check avoids starting a second hide when the hint is already gone.
        if (!IsHidden()) Hide();
    });
}

void SwipeView::SetVisualElements() {
    _handVisualElement = &Require("hand");
    (void)yoyoClass;
    // Hide touches the hand, so the lookup above must come first.
    Hide();
}

void SwipeView::ToggleHand() {
    // Exactly one class is on after the resets in Show and Hide, so toggling both swaps them.
    _handVisualElement->ToggleClass(SwipeClass);
    _handVisualElement->ToggleClass(YoyoClass);
}

void SwipeView::Show() {
    if (_screenState.LevelOver()) return;
    ShowWithAnimation();
    _handVisualElement->RemoveClass(SwipeClass);
    _handVisualElement->RemoveClass(YoyoClass);
    _handVisualElement->AddClass(SwipeClass);
    if (!_loopRegistered) {
        // Registered once across all shows: a second callback would swap the classes straight
        // back.
        _loopRegistered = true;
        std::weak_ptr<int> life = LifeToken();
        _handVisualElement->RegisterCallback<Engine::UI::TransitionEndEvent>([this, life](Engine::UI::TransitionEndEvent& e) {
            // One switch per ended swing, not one per property of it.
            if (life.expired() || e.Target() != _handVisualElement || e.property != "translate") return;
            ToggleHand();
        }).Forget();
    }
    std::weak_ptr<int> life = LifeToken();
    _rootElement->ScheduleOnce(
        [this, life] {
            if (!life.expired()) ToggleHand();
        },
        100.0);
}

void SwipeView::Hide() {
    _handVisualElement->RemoveClass(SwipeClass);
    _handVisualElement->RemoveClass(YoyoClass);
    _handVisualElement->AddClass(SwipeClass);
    HideWithAnimation();
}

}  // namespace Gameplay::UI::InGameView
