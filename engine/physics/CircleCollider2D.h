#pragma once
#include "physics/Collider2D.h"

namespace Engine {

// Under a non-uniform scale the radius follows the larger axis.
class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) : _radius(radius) {}
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const override;
    template <class V>
    void VisitFields(V& v) {
        Collider2D::VisitFields(v);
        v("radius", _radius, PhysicsLimits::Extent);
    }

private:
    float _radius = 0.5f;
};

}  // namespace Engine
