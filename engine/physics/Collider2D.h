#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/Component.h"
#include "physics/PhysicsTypes.h"

class b2Body;
class b2Fixture;

namespace Engine {

class PhysicsWorld;
class Rigidbody2D;

// One convex piece of a collider's outline, in its object's space with the object's scale applied
// (not yet rotated or moved).
struct ColliderShape2D {
    // A convex piece's corners, held inline, so rebuilding a rescaled collider takes nothing from
    // the heap. Eight is the most a physics polygon takes; corners past it are dropped.
    class Points {
    public:
        static constexpr size_t kCapacity = 8;
        Points() = default;
        Points(std::initializer_list<Vector2> points) {
            for (Vector2 p : points) push_back(p);
        }
        Points& operator=(const std::vector<Vector2>& points) {
            _count = 0;
            for (Vector2 p : points) push_back(p);
            return *this;
        }
        void push_back(Vector2 p) {
            if (_count < kCapacity) _items[_count++] = p;
        }
        size_t size() const { return _count; }
        bool empty() const { return _count == 0; }
        Vector2& operator[](size_t i) { return _items[i]; }
        const Vector2& operator[](size_t i) const { return _items[i]; }
        Vector2* begin() { return _items.data(); }
        Vector2* end() { return _items.data() + _count; }
        const Vector2* begin() const { return _items.data(); }
        const Vector2* end() const { return _items.data() + _count; }

    private:
        std::array<Vector2, kCapacity> _items{};
        size_t _count = 0;
    };
    bool circle = false;
    Vector2 center;      // circle
    float radius = 0.f;  // circle
    Points points;       // convex polygon, 3..8 points
};

// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or an
// ancestor; without one it is a static collider. Its layer is its object's layer. Disabling it
// (or its object) takes it out of the world at once and reports the exits of its contacts.
class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    Vector2 Offset() const { return _offset; }
    void SetOffset(Vector2 offset);
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    // The body this collider moves with (null: static).
    Rigidbody2D* AttachedRigidbody() const { return _rigidbody; }
    // True while its shapes take part in the simulation (enabled, active, body simulated).
    bool IsSimulating() const;
    // The tight world box around the shapes at the transform's current pose.
    Bounds2D Bounds() const;
    bool OverlapPoint(Vector2 point) const;
    // Whether the two colliders touch (as last reported by the contact callbacks).
    bool IsTouching(const Collider2D& other) const;
    bool IsTouchingLayers(uint32_t layerMask = LayerMask::All) const;
    // Creation order; queries sort by it.
    uint32_t Id() const { return _id; }

    // Content fields, read before the collider enters the world.
    template <class V>
    void VisitFields(V& v) {
        v("offset", _offset, PhysicsLimits::Length);
        v("isTrigger", _isTrigger);
        v("friction", _friction, PhysicsLimits::Material);
        v("bounciness", _bounciness, PhysicsLimits::Material);
    }

    // The outline in the object's space, scaled by the given (lossy) scale.
    virtual void BuildShapes(Vector2 scale, std::vector<ColliderShape2D>& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Subclasses call this when a field that shapes the outline changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    PhysicsWorld* _world = nullptr;  // set while registered
    Rigidbody2D* _rigidbody = nullptr;
    b2Body* _host = nullptr;       // the body holding the fixtures
    bool _ownsHost = false;        // a static holder or a trigger carrier made for this collider
    std::vector<b2Fixture*> _fixtures;
    bool _loose = false;           // on another object than its body (or static): synced on its own
    bool _carried = false;         // a trigger riding a carrier that follows a non-dynamic body
    uint64_t _stamp = 0;
    uint64_t _liveSince = 0;       // contact events older than this never reach it
    Vector2 _builtScale{1.f, 1.f};
    Vector2 _builtPosition;        // pose relative to the body when the fixtures were made
    float _builtAngle = 0.f;

    uint32_t _id;
    Vector2 _offset;
    bool _isTrigger = false;
    float _friction = 0.4f;
    float _bounciness = 0.f;
};

}  // namespace Engine
