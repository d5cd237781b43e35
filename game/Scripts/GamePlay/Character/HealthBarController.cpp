/*
 * Shows a health fraction as the width of a sprite and hides the bar's model when the fraction is
 * nearly full.
 */
#include "Scripts/GamePlay/Character/HealthBarController.h"

#include <cmath>

#include "content/ComponentRegistry.h"
#include "core/Math.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(HealthBarController, "HealthBarController");

void HealthBarController::Awake() {
    if (Engine::ShapeRenderer* sprite = barSprite.Get()) _startWidth = sprite->Size().x;
    _measured = true;
}

void HealthBarController::SetFill(float fillAmount) {
    // A character can be hit before its bar first woke (a pooled object is built inactive).
    if (!_measured) Awake();
    // NaN, such as 0 health divided by 0, is caught before the clamp and drawn as empty.
    const float f = std::isnan(fillAmount) ? 0.f : Engine::Mathf::Clamp01(fillAmount);
    const bool shown = f < 0.98f;
    if (Engine::GameObject* model = barModel.Get()) model->SetActive(shown);
    if (!shown) return;
    // The width comes from the start width, not the current one, so repeated hits do not compound:
    // a start width of 2 at fill 0.25 gives 0.5.
    if (Engine::ShapeRenderer* sprite = barSprite.Get()) sprite->SetSize({f * _startWidth, sprite->Size().y});
}

void HealthBarController::Hide() {
    if (Engine::GameObject* model = barModel.Get()) model->SetActive(false);
}

}  // namespace Gameplay::Character
