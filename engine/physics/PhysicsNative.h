#pragma once
// Conversions between the engine's types and the native world's. Only physics sources include
// this; public headers stay free of the native headers.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cmath>

#include "core/Math.h"
#include "physics/PhysicsTypes.h"

namespace Engine::PhysicsNative {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

inline b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic: return b2_dynamicBody;
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}

inline Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Native joints carry their owner in the user data: a Joint2D, or a Rigidbody2D (tagged with the
// low bit) for the joints that emulate its axis freezes.
constexpr uintptr_t kFreezeJointTag = 1;

}  // namespace Engine::PhysicsNative
