#pragma once
#include <optional>
#include <vector>

#include "core/Component.h"
#include "physics/PhysicsTypes.h"

class b2Body;
class b2Joint;

namespace Engine {

class Collider2D;
class PhysicsWorld;

// A body of the 2D world. It moves its object's transform after each step; code that sets the
// transform moves the body (teleports it) before the next step or query. Values set while the
// body is not in the world are kept and applied when it enters.
class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    explicit Rigidbody2D(RigidbodyType2D type) : _type(type) {}
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return _type; }
    void SetBodyType(RigidbodyType2D type);
    // Off: the body leaves the simulation (its contacts end with exits) and the transform moves
    // freely; on again, the body starts from the transform's current pose.
    bool Simulated() const { return _simulated; }
    void SetSimulated(bool simulated);

    Vector2 Position() const;
    // Teleports (no push); the transform follows at once.
    void SetPosition(Vector2 position);
    float Rotation() const;
    void SetRotation(float degrees);
    // The body reaches the point in the next step, pushing what it meets on the way.
    void MovePosition(Vector2 position);
    void MoveRotation(float degrees);

    Vector2 Velocity() const;
    void SetVelocity(Vector2 velocity);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    float Mass() const { return _mass; }
    void SetMass(float mass);
    float GravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    // Continuous: never passes through another body in one step. The body is swept against
    // static and kinematic shapes always, and against other dynamic bodies in the steps where it
    // moves more than half its thickness (sweeping a resting pile costs many times the step).
    CollisionDetectionMode2D CollisionDetection() const { return _collisionDetection; }
    void SetCollisionDetection(CollisionDetectionMode2D mode);
    RigidbodyConstraints2D Constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    bool FreezeRotation() const { return HasConstraint(_constraints, RigidbodyConstraints2D::FreezeRotation); }

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddImpulse(Vector2 impulse) { AddForce(impulse, ForceMode2D::Impulse); }
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddImpulseAtPosition(Vector2 impulse, Vector2 worldPoint) {
        AddForceAtPosition(impulse, worldPoint, ForceMode2D::Impulse);
    }
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    Vector2 WorldCenterOfMass() const;
    bool IsAwake() const;
    void WakeUp();
    void Sleep();
    // True while the body is part of the running simulation.
    bool IsInWorld() const;
    bool IsTouching(const Collider2D& other) const;
    const std::vector<Collider2D*>& AttachedColliders() const { return _colliders; }

    b2Body* NativeBody() const { return _body; }

    // Content fields, read before the body enters the world.
    template <class V>
    void VisitFields(V& v) {
        v("bodyType", _type);
        v("simulated", _simulated);
        v("mass", _mass, PhysicsLimits::Mass);
        v("gravityScale", _gravityScale, PhysicsLimits::Scale);
        v("drag", _drag, PhysicsLimits::Damping);
        v("angularDrag", _angularDrag, PhysicsLimits::Damping);
        v("collisionDetection", _collisionDetection);
        v("constraints", _constraints);
        v("velocity", _velocity, PhysicsLimits::Speed);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    friend class Joint2D;

    bool WantsWorld() const { return _simulated && IsActiveAndEnabled(); }
    void ApplyMass();
    void ApplyConstraints();
    void UpdateSweep();
    void RefreshInWorld();

    PhysicsWorld* _world = nullptr;
    b2Body* _body = nullptr;
    b2Joint* _freezeJoint = nullptr;
    std::vector<Collider2D*> _colliders;
    uint64_t _stamp = 0;
    int _depth = 0;
    size_t _slot = 0;      // its place in the world's list of bodies
    bool _nested = false;  // under another body (or was): moved when that one is written
    float _writtenX = 0.f, _writtenY = 0.f, _writtenAngle = 0.f;
    bool _awakeAtWrite = true;  // awake when the last step's pose was written back
    float _restTime = 0.f;      // seconds the body has stayed still while awake, by the world's count
    uint32_t _settleMark = 0;   // the world's last island search that reached it
    std::optional<Vector2> _moveTarget;
    std::optional<float> _moveAngle;  // radians
    Vector2 _heldVelocity;
    float _heldAngularVelocity = 0.f;
    bool _moving = false;  // in the world's list of bodies moved this step
    bool _swept = false;   // in the world's list of continuous bodies
    float _thickness = 0.f;  // smallest extent of its shapes
    float _reach = 0.f;      // farthest shape point from the centre of mass

    RigidbodyType2D _type = RigidbodyType2D::Dynamic;
    bool _simulated = true;
    Vector2 _velocity;
    float _angularVelocity = 0.f;  // radians per second, kept while the body is out
    float _mass = 1.f;
    float _gravityScale = 1.f;
    float _drag = 0.f;
    float _angularDrag = 0.05f;
    CollisionDetectionMode2D _collisionDetection = CollisionDetectionMode2D::Discrete;
    RigidbodyConstraints2D _constraints = RigidbodyConstraints2D::None;
};

}  // namespace Engine
