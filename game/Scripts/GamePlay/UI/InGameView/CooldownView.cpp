#include "Scripts/GamePlay/UI/InGameView/CooldownView.h"

#include "ui/Label.h"

namespace Gameplay::UI::InGameView {

void CooldownView::SetVisualElements() {
    _barProgress = &Require("BarProgress");
    _remainTimeLabel = &Require<Engine::UI::Label>("RemainTimeLabel");
}

void CooldownView::UpdateProgress(float progress) {
    _barProgress->Style().SetScale(Engine::Vector2{1.f - progress / 100.f, 1.f});
}

void CooldownView::UpdateRemainTime(const std::string& time) { _remainTimeLabel->SetText(time + "s"); }

}  // namespace Gameplay::UI::InGameView
