#pragma once
#include <memory>
#include <string>

#include "core/Event.h"
#include "core/Math.h"
#include "ui/StyleSheet.h"

namespace Engine::UI {

enum class ScaleMode : uint8_t {
    ConstantPixelSize,    // one panel unit is `scale` screen pixels
    ScaleWithScreenSize,  // the panel keeps the reference resolution, matched by width, height or between
};

// How a panel maps onto the screen, and the theme style sheet under every document that uses it.
// Shared between documents; every change restyles or rescales those panels at their next update.
class PanelSettings {
public:
    PanelSettings() = default;
    explicit PanelSettings(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    // The same settings in a new object (its theme sheet shared, nobody listening yet).
    std::shared_ptr<PanelSettings> Clone() const;

    const std::shared_ptr<const StyleSheet>& ThemeStyleSheet() const { return _theme; }
    void SetThemeStyleSheet(std::shared_ptr<const StyleSheet> theme);

    ScaleMode GetScaleMode() const { return _scaleMode; }
    void SetScaleMode(ScaleMode mode);
    Vector2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 reference);
    // 0 matches the width, 1 the height; between blends the two (logarithmically).
    float Match() const { return _match; }
    void SetMatch(float match);
    float ConstantScale() const { return _constantScale; }
    void SetConstantScale(float scale);

    // Screen pixels per panel unit for a screen of this size.
    float ComputeScale(Vector2 screenPixels) const;

    // Raised after any change; panels listen.
    Event<> changed;

private:
    std::string _name;
    std::shared_ptr<const StyleSheet> _theme;
    ScaleMode _scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 _reference{1080.f, 1920.f};
    float _match = 0.f;
    float _constantScale = 1.f;
};

}  // namespace Engine::UI
