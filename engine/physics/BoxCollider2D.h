/*
 * A rectangle collider held as one full size, centred on the inherited offset and built as a
 * single convex piece, with edits passed on through the base class.
 */
#pragma once
#include "physics/Collider2D.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vector2 size) : _size(size) {}
    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const override;
    template <class V>
    void VisitFields(V& v) {
        Collider2D::VisitFields(v);
        v("size", _size, PhysicsLimits::Extent);
    }

private:
    Vector2 _size{1.f, 1.f};
};

}  // namespace Engine
