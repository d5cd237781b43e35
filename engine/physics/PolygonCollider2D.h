#pragma once
#include <vector>

#include "physics/Collider2D.h"

namespace Engine {

// A simple polygon (convex or not, either winding); concave outlines and those with more than
// eight points are split into convex pieces.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D();
    explicit PolygonCollider2D(std::vector<Vector2> points) : _points(std::move(points)) {}
    const std::vector<Vector2>& Points() const { return _points; }
    void SetPoints(std::vector<Vector2> points);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const override;
    template <class V>
    void VisitFields(V& v) {
        Collider2D::VisitFields(v);
        v("points", _points, PhysicsLimits::Length);
    }

private:
    std::vector<Vector2> _points;
};

}  // namespace Engine
