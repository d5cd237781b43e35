#pragma once
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "render/ShapeRenderer.h"

namespace Gameplay::Character {

// The sprite bar over a character: hidden while full, otherwise as wide as the fill.
class HealthBarController : public Engine::Component {
public:
    Engine::Handle<Engine::ShapeRenderer> barSprite;
    Engine::Handle<Engine::GameObject> barModel;

    void Awake() override;
    // fillAmount in 0..1 (clamped; a value with no number draws as 0).
    void SetFill(float fillAmount);
    // Takes the bar away at once (a dying character leaves no empty bar behind).
    void Hide();
    float StartWidth() const { return _startWidth; }

    template <class V>
    void VisitFields(V& v) {
        v("barSprite", barSprite);
        v("barModel", barModel);
    }

protected:
    float _startWidth = 0.f;
    bool _measured = false;
};

}  // namespace Gameplay::Character
