/*
 * Switches a model on and off and plays a particle burst and a scale punch on an upgrade. The
 * model is hidden in Awake, so it stays out of sight until Show is called.
 */
#include "Scripts/GamePlay/Controllers/CharacterVisualController.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(CharacterVisualController, "CharacterVisualController");

void CharacterVisualController::Awake() { Hide(); }

// Ends the punch with the component, so the tween does not go on driving the model's scale.
void CharacterVisualController::OnDestroy() { _punch.Kill(); }

void CharacterVisualController::Show() {
    if (Engine::GameObject* m = model.Get()) m->SetActive(true);
}

void CharacterVisualController::Hide() {
    if (Engine::GameObject* m = model.Get()) m->SetActive(false);
}

void CharacterVisualController::OnUpgraded() {
    if (Engine::ParticleSystem* effect = vfx.Get()) effect->Play();
    Engine::GameObject* punched = characterModel.Get();
    if (!punched) return;
    // A purchase during the last punch starts from the rest scale, not from mid-swing.
    _punch.Kill(true);
    _punch = Engine::Tween::PunchScale(punched->transform(), {0.05f, 0.05f, 0.05f}, 0.3f, 5, 1.f);
}

}  // namespace Gameplay::Controllers
