#include "ui/PanelSettings.h"

#include <cmath>

namespace Engine::UI {

void PanelSettings::SetThemeStyleSheet(std::shared_ptr<const StyleSheet> theme) {
    _theme = std::move(theme);
    changed.Invoke();
}

void PanelSettings::SetScaleMode(ScaleMode mode) {
    _scaleMode = mode;
    changed.Invoke();
}

void PanelSettings::SetReferenceResolution(Vector2 reference) {
    _reference = reference;
    changed.Invoke();
}

void PanelSettings::SetMatch(float match) {
    _match = Mathf::Clamp01(match);
    changed.Invoke();
}

void PanelSettings::SetConstantScale(float scale) {
    _constantScale = scale;
    changed.Invoke();
}

float PanelSettings::ComputeScale(Vector2 screen) const {
    if (_scaleMode == ScaleMode::ConstantPixelSize) return _constantScale > 0.f ? _constantScale : 1.f;
    if (screen.x <= 0.f || screen.y <= 0.f || _reference.x <= 0.f || _reference.y <= 0.f) return 1.f;
    const float logW = std::log2(screen.x / _reference.x);
    const float logH = std::log2(screen.y / _reference.y);
    return std::exp2(logW + (logH - logW) * _match);
}

}  // namespace Engine::UI
