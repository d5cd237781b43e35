/*
 * Holds the geometry behind the drawing interface: rectangle clipping, affine maps and the
 * builders for each kind of shape. A builder starts from a default Shape and fills in the fields
 * its kind uses, leaving the rest at their defaults; the Shape then goes to DrawShape with a
 * Paint. Nothing here draws pixels itself, and a render texture is passed on to DrawImage.
 */
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "render/RenderTexture.h"

namespace Engine {

RectF RectF::Intersect(const RectF& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(Right(), o.Right()), y1 = std::min(Bottom(), o.Bottom());
    // Rectangles that don't overlap give a zero size instead of a negative one: spans 0..10 and
    // 20..30 leave x 20, width 0.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Transform2D Transform2D::Rotation(float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0.f, 0.f};
}

Transform2D Transform2D::TRS(Vector2 translation, float degrees, Vector2 scale) {
    float r = degrees * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    // The product of the three maps written out, so scale.x affects just the first column and
    // scale.y the second. With translation (5, 0), 90 degrees and scale (2, 1), the point (1, 0)
    // goes to (5, 2).
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
}

Transform2D Transform2D::operator*(const Transform2D& o) const {
    // The translation of o passes through this map's linear part before tx and ty are added, which
    // is why swapping the operands changes the result.
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Transform2D Transform2D::Inverse() const {
    float det = Determinant();
    // A map that flattens the plane has no inverse; the all-zero map returned sends every point to
    // the origin, so callers don't get infinities.
    if (std::fabs(det) < 1e-12f) return {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
    float inv = 1.f / det;
    Transform2D r{d * inv, -b * inv, -c * inv, a * inv, 0.f, 0.f};
    // Uses the already inverted linear part: undoing the move means carrying the negated
    // translation back through it.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// The determinant is the area scale, so its root is a mean length scale: scales of 2 and 8 give 4.
// The absolute value is for mirroring maps, whose determinant is negative.
float Transform2D::ScaleFactor() const { return std::sqrt(std::fabs(Determinant())); }

Shape Shape::Rect(RectF r) {
    Shape s;
    s.kind = ShapeKind::Rect;
    s.rect = r;
    return s;
}

Shape Shape::RoundedRect(RectF r, float radius) { return RoundedRect(r, radius, radius, radius, radius); }

Shape Shape::RoundedRect(RectF r, float topLeft, float topRight, float bottomRight, float bottomLeft) {
    Shape s;
    s.kind = ShapeKind::RoundedRect;
    s.rect = r;
    s.radii[0] = topLeft;
    s.radii[1] = topRight;
    s.radii[2] = bottomRight;
    s.radii[3] = bottomLeft;
    return s;
}

Shape Shape::Circle(Vector2 center, float radius) {
    Shape s;
    s.kind = ShapeKind::Circle;
    s.center = center;
    s.radius2 = {radius, radius};
    return s;
}

Shape Shape::Ellipse(Vector2 center, Vector2 radii) {
    Shape s;
    s.kind = ShapeKind::Ellipse;
    s.center = center;
    s.radius2 = radii;
    return s;
}

Shape Shape::Capsule(Vector2 a, Vector2 b, float radius) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.radius2 = {radius, radius};
    return s;
}

Shape Shape::Capsule(RectF r) {
    Vector2 c = r.Center();
    // The segment ends are inset by the radius so the caps just touch the rect. A 100x20 rect at
    // the origin gives radius 10 and a segment from x 10 to 90; a square gives two equal ends, a
    // circle.
    if (r.w >= r.h) {
        float rad = r.h * 0.5f;
        return Capsule({r.x + rad, c.y}, {r.Right() - rad, c.y}, rad);
    }
    float rad = r.w * 0.5f;
    return Capsule({c.x, r.y + rad}, {c.x, r.Bottom() - rad}, rad);
}

Shape Shape::Polygon(const Vector2* points, int count) {
    Shape s;
    s.kind = ShapeKind::Polygon;
    // Keeps the caller's pointer without copying, so a temporary array must outlive the draw.
    s.points = points;
    s.pointCount = count;
    s.closed = true;
    return s;
}

Shape Shape::Ring(Vector2 center, float radius, float thickness) {
    Shape s;
    s.kind = ShapeKind::Ring;
    s.center = center;
    // The band reaches half the thickness to each side: radius 20 with thickness 4 covers 18 to
    // 22.
    s.radius2 = {radius, radius};
    s.thickness = thickness;
    return s;
}

Shape Shape::Arc(Vector2 center, float radius, float thickness, float startDegrees, float sweepDegrees) {
    Shape s;
    s.kind = ShapeKind::Arc;
    s.center = center;
    s.radius2 = {radius, radius};
    s.thickness = thickness;
    s.startDegrees = startDegrees;
    // An extent, not an end angle: start 90 with sweep 90 ends at 180.
    s.sweepDegrees = sweepDegrees;
    return s;
}

Shape Shape::Line(Vector2 a, Vector2 b, float thickness) {
    Shape s;
    s.kind = ShapeKind::Line;
    s.a = a;
    s.b = b;
    s.thickness = thickness;
    return s;
}

Shape Shape::Polyline(const Vector2* points, int count, float thickness, bool closed) {
    Shape s;
    s.kind = ShapeKind::Polyline;
    s.points = points;
    s.pointCount = count;
    s.thickness = thickness;
    s.closed = closed;
    return s;
}

void Canvas::DrawRenderTexture(const RenderTexture& texture, RectF destination, const ImageDrawOptions& options) {
    if (!texture.IsCreated() || texture.GetImage().Empty()) return;
    DrawImage(texture.GetImage(), destination, options);
}

}  // namespace Engine
