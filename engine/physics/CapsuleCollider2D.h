#pragma once
#include "physics/Collider2D.h"

namespace Engine {

enum class CapsuleDirection2D { Vertical, Horizontal };

// A box with round ends along the direction: `size` is the whole outline and the ends' diameter is
// the size across the direction (a capsule no longer than it is wide is a circle).
class CapsuleCollider2D : public Collider2D {
public:
    CapsuleCollider2D() = default;
    CapsuleCollider2D(Vector2 size, CapsuleDirection2D direction) : _size(size), _direction(direction) {}
    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size);
    CapsuleDirection2D Direction() const { return _direction; }
    void SetDirection(CapsuleDirection2D direction);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const override;
    template <class V>
    void VisitFields(V& v) {
        Collider2D::VisitFields(v);
        v("size", _size, PhysicsLimits::Extent);
        v("direction", _direction);
    }

private:
    Vector2 _size{0.5f, 1.f};
    CapsuleDirection2D _direction = CapsuleDirection2D::Vertical;
};

}  // namespace Engine
