#pragma once
#include <string>

#include "core/Component.h"
#include "core/Math.h"

namespace Engine {

// The global 2D light: its colour times its intensity multiplies every lit world colour (the UI is
// never lit). With several enabled, the one enabled last wins; with none, the world is drawn as is.
class Light2D : public Component {
public:
    float intensity = 1.f;
    Color color = Color::White();

    float Intensity() const { return intensity; }
    void SetIntensity(float value) { intensity = value; }

    template <class V>
    void VisitFields(V& v) {
        v("intensity", intensity);
        v("color", color);
    }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
