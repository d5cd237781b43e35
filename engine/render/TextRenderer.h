#pragma once
#include <string>

#include "animation/IColorTarget.h"
#include "render/Renderer.h"

namespace Engine {

// Text placed in the world (floating numbers, labels over characters). Sizes are world units.
class TextRenderer : public Renderer, public IColorTarget {
public:
    std::string text;
    float fontSize = 0.45f;  // height of the em in world units
    bool bold = false;
    Color color = Color::White();
    Color outlineColor = Color::FromHex("#1E2A3A");
    float outlineWidth = 0.f;  // world units around the glyphs
    TextAlign alignment = TextAlign::Center;
    TextBaseline verticalAlignment = TextBaseline::Middle;
    float lineSpacing = 1.f;
    float wrapWidth = 0.f;  // world units; 0: no wrapping

    void SetText(std::string value) { text = std::move(value); }
    const std::string& Text() const { return text; }
    // Size of the text block in world units at scale 1.
    Vector2 PreferredSize() const;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    template <class V>
    void VisitFields(V& v) {
        VisitRendererFields(v);
        v("text", text);
        v("fontSize", fontSize);
        v("bold", bold);
        v("color", color);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
        v("alignment", alignment);
        v("verticalAlignment", verticalAlignment);
        v("lineSpacing", lineSpacing);
        v("wrapWidth", wrapWidth);
    }

    bool WorldBounds(Vector2& min, Vector2& max) const override;
    void Render(RenderContext& context) override;
};

}  // namespace Engine
