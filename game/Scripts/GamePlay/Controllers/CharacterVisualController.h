#pragma once
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "render/ParticleSystem.h"
#include "tween/Tween.h"

namespace Gameplay::Controllers {

// The hero that stands with the upgrade screen in the main menu: shown and hidden with that
// screen, and it bursts and punches at each purchase. Every field may be left unassigned.
class CharacterVisualController : public Engine::Component {
public:
    Engine::Handle<Engine::ParticleSystem> vfx;
    Engine::Handle<Engine::GameObject> model;
    Engine::Handle<Engine::GameObject> characterModel;

    void Awake() override;
    void OnDestroy() override;

    void Show();
    void Hide();
    void OnUpgraded();

    template <class V>
    void VisitFields(V& v) {
        v("vfx", vfx);
        v("model", model);
        v("characterModel", characterModel);
    }

private:
    Engine::Tween _punch;
};

}  // namespace Gameplay::Controllers
