/*
 * Holds the theme and scaling choices that panels share, and works out the scale for a given
 * screen. Each setter returns early on an equal value and otherwise stores it before raising
 * changed, so listeners read the new state.
 */
#include "ui/PanelSettings.h"

#include <cmath>

namespace Engine::UI {

std::shared_ptr<PanelSettings> PanelSettings::Clone() const {
    auto copy = std::make_shared<PanelSettings>(_name);
    copy->_theme = _theme;
    copy->_scaleMode = _scaleMode;
    copy->_reference = _reference;
    copy->_match = _match;
    copy->_constantScale = _constantScale;
    return copy;
}

// An unchanged value raises nothing: a geometry listener that assigns settings would otherwise
// restyle, relayout and hear its own geometry change again, every frame.
void PanelSettings::SetThemeStyleSheet(std::shared_ptr<const StyleSheet> theme) {
    if (theme == _theme) return;
    _theme = std::move(theme);
    changed.Invoke();
}

void PanelSettings::SetScaleMode(ScaleMode mode) {
    if (mode == _scaleMode) return;
    _scaleMode = mode;
    changed.Invoke();
}

void PanelSettings::SetReferenceResolution(Vector2 reference) {
    if (reference == _reference) return;
    _reference = reference;
    changed.Invoke();
}

void PanelSettings::SetMatch(float match) {
    // Clamped before the comparison, so passing 1.5 when the match is already 1 raises nothing.
    match = Mathf::Clamp01(match);
    if (match == _match) return;
    _match = match;
    changed.Invoke();
}

void PanelSettings::SetConstantScale(float scale) {
    if (scale == _constantScale) return;
    _constantScale = scale;
    changed.Invoke();
}

float PanelSettings::ComputeScale(Vector2 screen) const {
    // Falls back to 1 because panels divide by the scale.
    if (_scaleMode == ScaleMode::ConstantPixelSize) return _constantScale > 0.f ? _constantScale : 1.f;
    if (screen.x <= 0.f || screen.y <= 0.f || _reference.x <= 0.f || _reference.y <= 0.f) return 1.f;
    const float logW = std::log2(screen.x / _reference.x);
    const float logH = std::log2(screen.y / _reference.y);
    // Blending logarithms gives a geometric mean: twice the reference width at equal height, with
    // a match of 0.5, gives about 1.41.
    return std::exp2(logW + (logH - logW) * _match);
}

}  // namespace Engine::UI
