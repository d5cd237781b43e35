// The outlines of the concrete colliders.
#include <algorithm>
#include <cmath>

#include "physics/BoxCollider2D.h"
#include "physics/CapsuleCollider2D.h"
#include "physics/CircleCollider2D.h"
#include "physics/PolygonCollider2D.h"
#include "physics/PolygonDecomposition.h"

namespace Engine {

namespace {
Vector2 Scaled(Vector2 p, Vector2 scale) { return {p.x * scale.x, p.y * scale.y}; }

// Corners run counter-clockwise from the lower left for positive half sizes.
ColliderShape2D Rectangle(Vector2 center, float halfX, float halfY) {
    ColliderShape2D s;
    s.points = ColliderShape2D::Points{center + Vector2(-halfX, -halfY), center + Vector2(halfX, -halfY),
                                       center + Vector2(halfX, halfY), center + Vector2(-halfX, halfY)};
    return s;
}

ColliderShape2D Circle(Vector2 center, float radius) {
    ColliderShape2D s;
    s.circle = true;
    s.center = center;
    s.radius = radius;
    return s;
}
}  // namespace

void BoxCollider2D::SetSize(Vector2 size) {
    if (size == _size) return;
    _size = size;
    ShapeChanged();
}

// A mirroring scale moves the centre but must not turn the half sizes negative. Offset (1, 0) and
// size (1, 1) under scale (-2, 1) give centre (-2, 0) and half sizes 1 and 0.5.
void BoxCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const {
    out.push_back(Rectangle(Scaled(Offset(), scale), std::fabs(_size.x * scale.x) * 0.5f,
                            std::fabs(_size.y * scale.y) * 0.5f));
}

void CircleCollider2D::SetRadius(float radius) {
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

// A radius of 0.5 under scale (2, -3) becomes 1.5.
void CircleCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const {
    out.push_back(Circle(Scaled(Offset(), scale), std::fabs(_radius) * std::max(std::fabs(scale.x), std::fabs(scale.y))));
}

PolygonCollider2D::PolygonCollider2D() : _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

// Unlike the other setters this one does not compare first, so each call on a registered collider
// rebuilds it.
void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    _points = std::move(points);
    ShapeChanged();
}

// The offset is added before scaling, which places it just as the other colliders do. The outline
// is then split into pieces, and each becomes its own shape.
void PolygonCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const {
    std::vector<Vector2> scaled;
    scaled.reserve(_points.size());
    for (Vector2 p : _points) scaled.push_back(Scaled(p + Offset(), scale));
    for (auto& piece : DecomposePolygon(scaled)) {
        ColliderShape2D s;
        s.points = piece;
        out.push_back(std::move(s));
    }
}

void CapsuleCollider2D::SetSize(Vector2 size) {
    if (size == _size) return;
    _size = size;
    ShapeChanged();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    if (direction == _direction) return;
    _direction = direction;
    ShapeChanged();
}

void CapsuleCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const {
    // Scaling comes before the split into box and ends, so the ends stay round under an uneven
    // scale. The default 0.5 by 1 capsule under scale (2, 1) measures 1 by 1 and becomes a circle
    // of radius 0.5.
    Vector2 size{std::fabs(_size.x * scale.x), std::fabs(_size.y * scale.y)};
    Vector2 center = Scaled(Offset(), scale);
    bool vertical = _direction == CapsuleDirection2D::Vertical;
    float across = vertical ? size.x : size.y;
    float along = vertical ? size.y : size.x;
    float radius = across * 0.5f;
    // Half the length of the straight part. A vertical 0.5 by 1 capsule has radius 0.25 and half
    // 0.25: a 0.5 by 0.5 box with circles centred 0.25 above and below, 1 high in all.
    float half = std::max(0.f, along * 0.5f - radius);
    if (half <= 0.f) {
        out.push_back(Circle(center, radius));
        return;
    }
    Vector2 axis = vertical ? Vector2(0.f, 1.f) : Vector2(1.f, 0.f);
    out.push_back(vertical ? Rectangle(center, radius, half) : Rectangle(center, half, radius));
    out.push_back(Circle(center + axis * half, radius));
    out.push_back(Circle(center - axis * half, radius));
}

}  // namespace Engine
