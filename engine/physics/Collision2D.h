#pragma once
#include <array>

#include "core/Math.h"

namespace Engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct ContactPoint2D {
    Vector2 point;
    float separation = 0.f;  // negative while the shapes overlap
};

// What a collision callback receives, seen from the object that receives it: `collider` is the
// other side, `ownCollider` is the receiver's own collider.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* ownCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;     // the other side's body; null for a static collider
    Rigidbody2D* ownRigidbody = nullptr;  // null for a static collider
    // Points from the other collider towards the receiver (the direction the receiver is pushed).
    Vector2 normal;
    // The other side's velocity relative to the receiver's at the first contact point, when the
    // contact began (zero for an exit).
    Vector2 relativeVelocity;
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};

    GameObject& gameObject() const;
};

// Components implement these to hear about their object's contacts. Calls arrive after the
// physics step that found them (FramePhase::PhysicsContacts), in the order the world found them,
// at every component of the collider's object (and of its body's object when that differs).
class ITriggerHandler2D {
public:
    virtual ~ITriggerHandler2D() = default;
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
};

class ICollisionHandler2D {
public:
    virtual ~ICollisionHandler2D() = default;
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
};

}  // namespace Engine
