#pragma once
// What the benchmarks that play a level share: the way their player answers a perk offer.
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "core/Application.h"
#include "input/InputSystem.h"
#include "ui/Panel.h"

namespace bench {

// The player of a benchmark run takes the first card of each perk offer as soon as it accepts a tap.
inline void PickOfferedPerk(Engine::Application& app, Gameplay::UI::GameplayUIMediator* mediator) {
    auto* view = mediator ? mediator->PerkView() : nullptr;
    if (!view || view->IsHidden() || view->CreatedPerks().empty()) return;
    Engine::UI::VisualElement* card = view->CreatedPerks().front();
    if (card->GetPickingMode() == Engine::UI::PickingMode::Ignore || !card->GetPanel()) return;
    const Engine::RectF b = card->WorldBound();
    const Engine::Vector2 at = card->GetPanel()->PanelToScreen({b.x + b.w / 2.f, b.y + b.h / 2.f});
    auto& input = app.GetService<Engine::InputSystem>();
    if (input.IsPointerDown()) input.InjectPointerUp(at);
    else input.InjectPointerDown(at);
}

}  // namespace bench
