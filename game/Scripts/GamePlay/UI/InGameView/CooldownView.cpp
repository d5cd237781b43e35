/*
 * Finds the cooldown panel's elements and writes progress and remaining time into them. The bar
 * and label are required, while the ring is optional and is skipped when the document has none.
 */
#include "Scripts/GamePlay/UI/InGameView/CooldownView.h"

#include "Quoril/UI/Components/RadialProgress.h"
#include "ui/Label.h"

namespace Gameplay::UI::InGameView {

void CooldownView::SetVisualElements() {
    _barProgress = &Require("BarProgress");
    _remainTimeLabel = &Require<Engine::UI::Label>("RemainTimeLabel");
    _radialProgress = _rootElement->Q<RadialProgress>();
}

void CooldownView::UpdateProgress(float progress) {
    // The bar grows as the remaining share falls: progress 25 gives a horizontal scale of 0.75,
    // and 100 gives 0.
    _barProgress->Style().SetScale(Engine::Vector2{1.f - progress / 100.f, 1.f});
    // The ring shows what is left, as the label does.
    if (_radialProgress) _radialProgress->SetProgress(progress);
}

void CooldownView::UpdateRemainTime(const std::string& time) { _remainTimeLabel->SetText(time + "s"); }

}  // namespace Gameplay::UI::InGameView
