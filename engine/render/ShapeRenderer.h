#pragma once
#include <vector>

#include "animation/IColorTarget.h"
#include "render/Renderer.h"

namespace Engine {

enum class SpriteShape { Box, RoundedBox, Circle, Ellipse, Capsule, Polygon, Ring, Arc };

// Simple: the object's scale stretches the whole shape, corners and outline included.
// Sliced: the drawn size changes but corners and outline keep their world size (bars, panels).
// Tiled: the pattern repeats over the drawn size at its own tile size.
enum class SpriteDrawMode { Simple, Sliced, Tiled };

enum class TilePattern { None, Checker, StripesHorizontal, StripesVertical, Dots, Grid };

// One shape in a sprite's local space (units of the sprite, y up): a tile of a tiled pattern, or a
// detail drawn over the sprite (eyes, a mouth, a badge).
struct ShapeLayer {
    SpriteShape shape = SpriteShape::Circle;
    Vector2 offset{};  // of the shape's centre
    Vector2 size{0.2f, 0.2f};
    float rotation = 0.f;  // degrees, counter-clockwise
    Color color = Color::White();
    Color outlineColor = Color::Clear();
    float outlineWidth = 0.f;
    float cornerRadius = 0.f;
    float thickness = 0.05f;            // ring and arc band
    float arcStart = 0.f, arcSweep = 180.f;  // degrees, counter-clockwise from +x
    std::vector<Vector2> points;        // polygon, in units of size around the centre
};

template <class V>
void VisitFields(V& v, ShapeLayer& l) {
    v("shape", l.shape);
    v("offset", l.offset);
    v("size", l.size);
    v("rotation", l.rotation);
    v("color", l.color);
    v("outlineColor", l.outlineColor);
    v("outlineWidth", l.outlineWidth);
    v("cornerRadius", l.cornerRadius);
    v("thickness", l.thickness);
    v("arcStart", l.arcStart);
    v("arcSweep", l.arcSweep);
    v("points", l.points);
}

// A sprite drawn from a shape: flat fill, darker outline, rounded corners, soft edges for shadows.
// Sizes, widths and radii are world units at scale 1.
class ShapeRenderer : public Renderer, public IColorTarget {
public:
    SpriteShape shape = SpriteShape::Box;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vector2 size{1.f, 1.f};     // the drawn size
    Vector2 pivot{0.5f, 0.5f};  // 0..1 within the size; the object's position sits here
    Color color = Color::White();
    Color outlineColor = Color::Clear();
    float outlineWidth = 0.f;
    float cornerRadius = 0.15f;  // RoundedBox
    float thickness = 0.1f;      // Ring and Arc band width
    float arcStart = 0.f, arcSweep = 270.f;  // degrees, counter-clockwise from +x
    std::vector<Vector2> points;  // Polygon, in units of size around the pivot (-0.5..0.5 spans the box)
    bool flipX = false, flipY = false;
    float softness = 0.f;  // world units over which the edge fades
    // Vertical: color at the bottom, gradientColor at the top; Horizontal: left to right.
    GradientKind gradient = GradientKind::None;
    Color gradientColor = Color::White();

    // Tiled mode: the pattern's tile, where it starts, and what each tile holds.
    Vector2 tileSize{1.f, 1.f};
    Vector2 tileOffset{};
    TilePattern pattern = TilePattern::None;
    Color patternColor = Color(0.f, 0.f, 0.f, 0.15f);
    std::vector<ShapeLayer> tileShapes;  // offsets from the tile's centre

    // Drawn over the shape in its local space (offsets from the pivot point).
    std::vector<ShapeLayer> details;

    Vector2 Size() const { return size; }
    void SetSize(Vector2 s) { size = s; }

    // Animation clips drive the fill colour.
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    template <class V>
    void VisitFields(V& v) {
        VisitRendererFields(v);
        v("shape", shape);
        v("drawMode", drawMode);
        v("size", size);
        v("pivot", pivot);
        v("color", color);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
        v("cornerRadius", cornerRadius);
        v("thickness", thickness);
        v("arcStart", arcStart);
        v("arcSweep", arcSweep);
        v("points", points);
        v("flipX", flipX);
        v("flipY", flipY);
        v("softness", softness);
        v("gradient", gradient);
        v("gradientColor", gradientColor);
        v("tileSize", tileSize);
        v("tileOffset", tileOffset);
        v("pattern", pattern);
        v("patternColor", patternColor);
        v("tileShapes", tileShapes);
        v("details", details);
    }

    bool WorldBounds(Vector2& min, Vector2& max) const override;
    void Render(RenderContext& context) override;

private:
    void DrawTiles(RenderContext& context, RectF local, float sx, float sy);
    std::vector<Vector2> _scratch;
};

}  // namespace Engine
