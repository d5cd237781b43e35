#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine {

class Image;
class RenderTexture;

// A rectangle in canvas pixels: x, y is the top-left corner, y grows downwards.
struct RectF {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
    constexpr RectF() = default;
    constexpr RectF(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr float Right() const { return x + w; }
    constexpr float Bottom() const { return y + h; }
    constexpr Vector2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool Empty() const { return w <= 0.f || h <= 0.f; }
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    RectF Intersect(const RectF& o) const;
    constexpr bool operator==(const RectF&) const = default;
};

// An affine map of the plane: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Transform2D {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr Transform2D Identity() { return {}; }
    static constexpr Transform2D Translation(Vector2 t) { return {1.f, 0.f, 0.f, 1.f, t.x, t.y}; }
    static constexpr Transform2D Scaling(Vector2 s) { return {s.x, 0.f, 0.f, s.y, 0.f, 0.f}; }
    // Turns +x towards +y (clockwise on a y-down canvas).
    static Transform2D Rotation(float degrees);
    // Translation * Rotation * Scaling: scale first, then rotate, then move.
    static Transform2D TRS(Vector2 translation, float degrees, Vector2 scale);

    // (this * o) applies o first.
    Transform2D operator*(const Transform2D& o) const;
    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Transform2D Inverse() const;
    constexpr float Determinant() const { return a * d - b * c; }
    // Length scale of the map (exact for rotations, reflections and uniform scales).
    float ScaleFactor() const;
    constexpr bool IsTranslationOnly() const { return a == 1.f && b == 0.f && c == 0.f && d == 1.f; }
};

enum class ShapeKind : uint8_t {
    Rect,         // rect
    RoundedRect,  // rect + radii (top-left, top-right, bottom-right, bottom-left)
    Circle,       // center + radius
    Ellipse,      // center + radii
    Capsule,      // segment a-b + radius (a stadium when drawn along one axis)
    Polygon,      // points (closed, any winding; self-intersections use even-odd)
    Ring,         // center + radius (of the band's middle) + thickness
    Arc,          // a ring between startDegrees and startDegrees + sweepDegrees, round caps
    Line,         // segment a-b + thickness, round caps
    Polyline,     // points + thickness, round joins and caps; closed joins the last point to the first
};

// A shape in the canvas's current coordinates (pixels unless a transform is pushed). Points of polygons
// and polylines are borrowed: they must stay alive for the draw call only.
struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    RectF rect{};
    float radii[4] = {0.f, 0.f, 0.f, 0.f};
    Vector2 center{};
    Vector2 radius2{};  // ellipse radii; circle, ring and arc use radius2.x
    Vector2 a{}, b{};
    float thickness = 1.f;
    float startDegrees = 0.f, sweepDegrees = 360.f;
    const Vector2* points = nullptr;
    int pointCount = 0;
    bool closed = false;

    static Shape Rect(RectF r);
    static Shape RoundedRect(RectF r, float radius);
    static Shape RoundedRect(RectF r, float topLeft, float topRight, float bottomRight, float bottomLeft);
    static Shape Circle(Vector2 center, float radius);
    static Shape Ellipse(Vector2 center, Vector2 radii);
    static Shape Capsule(Vector2 a, Vector2 b, float radius);
    // A capsule filling the rect: its round ends on the shorter side.
    static Shape Capsule(RectF r);
    static Shape Polygon(const Vector2* points, int count);
    static Shape Polygon(const std::vector<Vector2>& points) { return Polygon(points.data(), static_cast<int>(points.size())); }
    static Shape Ring(Vector2 center, float radius, float thickness);
    // Angles in degrees from +x towards +y of the current coordinates.
    static Shape Arc(Vector2 center, float radius, float thickness, float startDegrees, float sweepDegrees);
    static Shape Line(Vector2 a, Vector2 b, float thickness);
    static Shape Polyline(const Vector2* points, int count, float thickness, bool closed = false);
    static Shape Polyline(const std::vector<Vector2>& points, float thickness, bool closed = false) {
        return Polyline(points.data(), static_cast<int>(points.size()), thickness, closed);
    }
};

enum class GradientKind : uint8_t { None, Vertical, Horizontal };
enum class BlendMode : uint8_t { Alpha, Additive };

// How a shape is filled and outlined. The outline lies inside the shape's edge, so it never grows
// the shape (like a border inside a box). Widths are in the current coordinates.
struct Paint {
    Color fill = Color::White();
    Color outline = Color::Clear();
    float outlineWidth = 0.f;
    // Vertical: fill at the shape's smallest local y, fillEnd at its largest; Horizontal: left to right.
    GradientKind gradient = GradientKind::None;
    Color fillEnd = Color::White();
    // Extra edge softness in pixels (a soft shadow is an ellipse with a large feather).
    float feather = 0.f;
    BlendMode blend = BlendMode::Alpha;

    static Paint Fill(Color c) { Paint p; p.fill = c; return p; }
    static Paint Outlined(Color fill, Color outline, float width) {
        Paint p;
        p.fill = fill;
        p.outline = outline;
        p.outlineWidth = width;
        return p;
    }
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextBaseline : uint8_t { Top, Middle, Baseline, Bottom };

struct TextStyle {
    float size = 16.f;  // pixel height of the font's em, in the current coordinates
    bool bold = false;
    Color color = Color::White();
    Color outlineColor = Color::Clear();
    float outlineWidth = 0.f;  // pixels, drawn around the glyphs
    TextAlign align = TextAlign::Left;
    TextBaseline baseline = TextBaseline::Top;
    float lineSpacing = 1.f;  // multiple of the font's line height
    float wrapWidth = 0.f;    // > 0: words wrap at this width
};

struct FontMetrics {
    float ascent = 0.f;      // above the baseline, positive
    float descent = 0.f;     // below the baseline, positive
    float lineHeight = 0.f;  // baseline to baseline at lineSpacing 1
};

struct ImageDrawOptions {
    RectF source{};  // in image pixels; empty: the whole image
    Color tint = Color::White();
    bool smooth = true;  // bilinear when scaled, rotated or placed between pixels
};

// The one drawing interface of the engine: the world renderers, the UI and tools draw through it.
// Coordinates are pixels with the origin at the top-left and y down, mapped by the current transform.
// Every edge is anti-aliased. Colours are straight (not premultiplied) RGBA in 0..1.
// State stacks (clip, opacity, transform) must be balanced by the caller; the Scoped* helpers do it.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Fills the current clip with the colour, ignoring opacity (a transparent colour clears).
    virtual void Clear(Color color) = 0;

    // Clip rects are in pixels (the transform does not apply) and intersect the current one.
    virtual void PushClip(RectF rect) = 0;
    virtual void PopClip() = 0;
    virtual RectF ClipRect() const = 0;

    // Multiplies the alpha of everything drawn until the matching pop.
    virtual void PushOpacity(float opacity) = 0;
    virtual void PopOpacity() = 0;
    virtual float Opacity() const = 0;

    // current = current * transform: coordinates given later go through transform first.
    virtual void PushTransform(const Transform2D& transform) = 0;
    virtual void PopTransform() = 0;
    virtual const Transform2D& CurrentTransform() const = 0;

    virtual void DrawShape(const Shape& shape, const Paint& paint) = 0;

    // Text anchored at position: x is the left edge, centre or right edge of each line by align;
    // y is the top, middle, first baseline or bottom of the block by baseline. Lines split at '\n'.
    virtual void DrawText(const std::string& utf8, Vector2 position, const TextStyle& style) = 0;
    // Size of the text block in the current coordinates (outline excluded).
    virtual Vector2 MeasureText(const std::string& utf8, const TextStyle& style) = 0;
    virtual FontMetrics GetFontMetrics(float size, bool bold) = 0;

    // Draws the image (premultiplied pixels) scaled into destination.
    virtual void DrawImage(const Image& image, RectF destination, const ImageDrawOptions& options = {}) = 0;

    // Conveniences over DrawShape.
    void FillRect(RectF r, Color c) { DrawShape(Shape::Rect(r), Paint::Fill(c)); }
    void FillRoundedRect(RectF r, float radius, Color c) { DrawShape(Shape::RoundedRect(r, radius), Paint::Fill(c)); }
    void FillCircle(Vector2 center, float radius, Color c) { DrawShape(Shape::Circle(center, radius), Paint::Fill(c)); }
    void FillEllipse(Vector2 center, Vector2 radii, Color c) { DrawShape(Shape::Ellipse(center, radii), Paint::Fill(c)); }
    void FillPolygon(const std::vector<Vector2>& points, Color c) { DrawShape(Shape::Polygon(points), Paint::Fill(c)); }
    void DrawLine(Vector2 a, Vector2 b, float thickness, Color c) { DrawShape(Shape::Line(a, b, thickness), Paint::Fill(c)); }
    void DrawRing(Vector2 center, float radius, float thickness, Color c) {
        DrawShape(Shape::Ring(center, radius, thickness), Paint::Fill(c));
    }
    void DrawArc(Vector2 center, float radius, float thickness, float startDegrees, float sweepDegrees, Color c) {
        DrawShape(Shape::Arc(center, radius, thickness, startDegrees, sweepDegrees), Paint::Fill(c));
    }
    // Outline only, inside the rect's edge.
    void StrokeRect(RectF r, float width, Color c) { DrawShape(Shape::Rect(r), Paint::Outlined(Color::Clear(), c, width)); }
    void StrokeRoundedRect(RectF r, float radius, float width, Color c) {
        DrawShape(Shape::RoundedRect(r, radius), Paint::Outlined(Color::Clear(), c, width));
    }
    // A soft shadow: an ellipse whose edge fades over softness pixels.
    void DrawSoftShadow(Vector2 center, Vector2 radii, Color c, float softness) {
        Paint p = Paint::Fill(c);
        p.feather = softness;
        DrawShape(Shape::Ellipse(center, radii), p);
    }
    // The render texture's current pixels; nothing when it is released.
    void DrawRenderTexture(const RenderTexture& texture, RectF destination, const ImageDrawOptions& options = {});
};

// Balanced state changes for a scope.
class ScopedClip {
public:
    ScopedClip(Canvas& canvas, RectF rect) : _canvas(canvas) { canvas.PushClip(rect); }
    ~ScopedClip() { _canvas.PopClip(); }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    Canvas& _canvas;
};

class ScopedOpacity {
public:
    ScopedOpacity(Canvas& canvas, float opacity) : _canvas(canvas) { canvas.PushOpacity(opacity); }
    ~ScopedOpacity() { _canvas.PopOpacity(); }
    ScopedOpacity(const ScopedOpacity&) = delete;
    ScopedOpacity& operator=(const ScopedOpacity&) = delete;

private:
    Canvas& _canvas;
};

class ScopedTransform {
public:
    ScopedTransform(Canvas& canvas, const Transform2D& t) : _canvas(canvas) { canvas.PushTransform(t); }
    ~ScopedTransform() { _canvas.PopTransform(); }
    ScopedTransform(const ScopedTransform&) = delete;
    ScopedTransform& operator=(const ScopedTransform&) = delete;

private:
    Canvas& _canvas;
};

}  // namespace Engine
