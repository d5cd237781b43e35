#pragma once
#include "core/Component.h"
#include "core/Object.h"
#include "physics/PhysicsTypes.h"

class b2Body;
class b2Joint;
class b2World;
struct b2Vec2;

namespace Engine {

class PhysicsWorld;
class Rigidbody2D;

// Base of the joints. A joint ties the Rigidbody2D on its own object to the connected body, or to
// the world when none is set. It exists in the world while the component is active and enabled
// and both bodies exist; enabling, disabling and changes that need a new native joint are applied
// outside the world's step, never inside it.
class Joint2D : public Component {
public:
    ~Joint2D() override;

    Rigidbody2D* ConnectedBody() const { return _connected.Get(); }
    // Null ties the joint to the world.
    void SetConnectedBody(Rigidbody2D* body);
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);
    // In the own object's space.
    Vector2 Anchor() const { return _anchor; }
    void SetAnchor(Vector2 anchor);
    // In the connected object's space (world space without a connected body). While automatic,
    // it is worked out when the joint is made so that the bodies keep their current relative pose.
    Vector2 ConnectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(Vector2 anchor);
    bool AutoConfigureConnectedAnchor() const { return _autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool automatic);

    Rigidbody2D* AttachedRigidbody() const;
    // True while the native joint exists.
    bool IsCreated() const { return _joint != nullptr; }
    Vector2 ReactionForce() const;
    float ReactionTorque() const;

    template <class V>
    void VisitFields(V& v) {
        v("connectedBody", _connected);
        v("enableCollision", _enableCollision);
        v("anchor", _anchor, PhysicsLimits::Length);
        v("connectedAnchor", _connectedAnchor, PhysicsLimits::Length);
        v("autoConfigureConnectedAnchor", _autoConfigure);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The two bodies and the pose the joint is made at: A is the connected body (or the world's
    // ground), B the own body; anchors in each body's frame.
    struct Frame {
        b2Body* bodyA;
        b2Body* bodyB;
        Vector2 localAnchorA;
        Vector2 localAnchorB;
        float referenceAngle;  // radians, B minus A
        float rotationA;       // degrees, world rotation of A
        float rotationB;       // degrees, world rotation of B
    };
    virtual b2Joint* CreateNative(b2World& world, const Frame& frame) = 0;
    b2Joint* Native() const { return _joint; }
    // For changes the native joint cannot take in place.
    void Rebuild();

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    b2Joint* _joint = nullptr;
    bool _pending = false;  // in the world's list of joints waiting for their bodies
    bool _rebuild = false;  // the native joint must be made again

    Handle<Rigidbody2D> _connected;
    bool _hasConnected = false;
    bool _enableCollision = false;
    bool _autoConfigure = true;
    Vector2 _anchor;
    Vector2 _connectedAnchor;
};

}  // namespace Engine
