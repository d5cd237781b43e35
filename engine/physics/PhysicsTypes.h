#pragma once
#include <cstdint>

#include "core/Math.h"
#include "serialization/FieldRange.h"

namespace Engine {

// One world unit is one metre; angles are degrees everywhere in this API.

// The values authored physics fields may take: generous for a world measured in metres, and
// small enough that nothing built from them overflows Box2D's float arithmetic.
namespace PhysicsLimits {
inline constexpr FieldRange Length{-1e4, 1e4};      // offsets, anchors, outline points, slider limits
inline constexpr FieldRange Extent{0.0, 1e4};       // sizes and radii
inline constexpr FieldRange Mass{0.0, 1e6};
inline constexpr FieldRange Scale{-1e3, 1e3};        // gravity scale
inline constexpr FieldRange Damping{0.0, 1e6};      // drag
inline constexpr FieldRange Speed{-1e5, 1e5};       // units per second
inline constexpr FieldRange Material{0.0, 1e3};     // friction, bounciness
inline constexpr FieldRange Angle{-1e6, 1e6};       // degrees
inline constexpr FieldRange MotorSpeed{-1e7, 1e7};  // degrees or units per second
inline constexpr FieldRange MotorForce{0.0, 1e12};  // torque or force limit
}  // namespace PhysicsLimits

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode2D { Discrete, Continuous };
enum class ForceMode2D { Force, Impulse };

enum class RigidbodyConstraints2D : uint32_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

// Bit sets of the 32 object layers.
struct LayerMask {
    static constexpr uint32_t All = 0xFFFFFFFFu;
    static constexpr uint32_t Nothing = 0u;
    static constexpr uint32_t Of(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
    template <class... More>
    static constexpr uint32_t Of(int layer, int next, More... more) {
        return Of(layer) | Of(next, more...);
    }
    static constexpr bool Contains(uint32_t mask, int layer) { return (mask & Of(layer)) != 0; }
};

// An axis-aligned box in world space.
struct Bounds2D {
    Vector2 center;
    Vector2 extents;  // half the size
    constexpr Vector2 Size() const { return extents * 2.f; }
    constexpr Vector2 Min() const { return center - extents; }
    constexpr Vector2 Max() const { return center + extents; }
    constexpr bool Contains(Vector2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    constexpr bool Intersects(const Bounds2D& o) const {
        return Min().x <= o.Max().x && o.Min().x <= Max().x && Min().y <= o.Max().y && o.Min().y <= Max().y;
    }
};

// Motor of a hinge (speed in degrees per second, torque limit) or of a slider (speed in units per
// second, force limit in the same field).
struct JointMotor2D {
    float motorSpeed = 0.f;
    float maxMotorTorque = 10000.f;
};

// Hinge limits in degrees, relative to the angle between the bodies when the joint was made.
struct JointAngleLimits2D {
    float min = 0.f;
    float max = 0.f;
};

// Slider limits in world units along the axis, relative to where the joint was made.
struct JointTranslationLimits2D {
    float min = 0.f;
    float max = 0.f;
};

// Content field lists of the value types above.
template <class V>
void VisitFields(V& v, JointMotor2D& value) {
    v("motorSpeed", value.motorSpeed, PhysicsLimits::MotorSpeed);
    v("maxMotorTorque", value.maxMotorTorque, PhysicsLimits::MotorForce);
}
template <class V>
void VisitFields(V& v, JointAngleLimits2D& value) {
    v("min", value.min, PhysicsLimits::Angle);
    v("max", value.max, PhysicsLimits::Angle);
}
template <class V>
void VisitFields(V& v, JointTranslationLimits2D& value) {
    v("min", value.min, PhysicsLimits::Length);
    v("max", value.max, PhysicsLimits::Length);
}

}  // namespace Engine
