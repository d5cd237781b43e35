/*
 * Keeps a native Box2D body in line with the component's own fields. Most setters store the value
 * first and pass it on only if a body exists, so the component can be set up before it has one.
 * RefreshInWorld enables or disables the body as the component's state changes, while PhysicsWorld
 * handles registration and stepping. Mass, sweep sizes and the freeze joint are derived:
 * ApplyMass, UpdateSweep and ApplyConstraints work them out again after changes they depend on.
 */
#include "physics/Rigidbody2D.h"

#include <algorithm>

#include "core/Application.h"
#include "core/GameObject.h"
#include "physics/Collider2D.h"
#include "physics/PhysicsNative.h"
#include "physics/PhysicsWorld.h"

namespace Engine {

using namespace PhysicsNative;

namespace {
// Inertia of a body without shapes: a unit square of its mass.
constexpr float kBareInertiaPerMass = 1.f / 6.f;
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (_world) _world->RemoveBody(*this, false);
}

void Rigidbody2D::OnEnable() {
    auto& world = Application::Current().GetService<PhysicsWorld>();
    // Disabling leaves the body registered, so a later enable skips this and only refreshes it.
    if (!_world) world.AddBody(*this);
    RefreshInWorld();
}

void Rigidbody2D::OnDisable() { RefreshInWorld(); }

void Rigidbody2D::OnDestroy() {
    if (_world) _world->RemoveBody(*this, true);
}

void Rigidbody2D::RefreshInWorld() {
    if (!_body) return;
    bool wanted = WantsWorld();
    // Nothing to do when the native state already matches; without this, a repeated call would
    // reset the pose and renumber the colliders.
    if (wanted == _body->IsEnabled()) return;
    if (wanted) {
        // Back in the world where the transform is now.
        Transform& t = transform();
        Vector3 p = t.Position();
        float angle = t.Rotation() * Mathf::Deg2Rad;
        // The pose is set before enabling, so Box2D creates the collision proxies at the new place
        // and not at the old one.
        _body->SetTransform(b2Vec2(p.x, p.y), angle);
        _writtenX = p.x;
        _writtenY = p.y;
        _writtenAngle = angle;
        _stamp = t.ChangeStamp();
        _body->SetEnabled(true);
        for (Collider2D* c : _colliders) {
            c->_liveSince = ++_world->_serial;
            // A carried collider sits on a host body of its own, which has to follow this body's
            // pose and enabled state.
            if (c->_carried) {
                c->_host->SetTransform(b2Vec2(p.x, p.y), angle);
                c->_host->SetEnabled(true);
            }
        }
        // The body may have moved while it was out, and a freeze joint is anchored at a fixed
        // world point, so it is rebuilt here.
        ApplyConstraints();
        _world->NoteTeleport(*_body);
    } else {
        _body->SetEnabled(false);
        for (Collider2D* c : _colliders)
            if (c->_carried) c->_host->SetEnabled(false);
        // Drops targets set before leaving, so the body does not head for an old one on its
        // return. _moving stays as it is, because the body is still in the world's list of movers.
        _moveTarget.reset();
        _moveAngle.reset();
    }
}

void Rigidbody2D::ApplyMass() {
    // Only dynamic bodies have mass in Box2D; for the others just the sweep state needs
    // refreshing.
    if (!_body || _type != RigidbodyType2D::Dynamic) {
        UpdateSweep();
        return;
    }
    // Starts again from the shapes, which discards the override set by the previous call.
    _body->ResetMassData();
    b2MassData data;
    _body->GetMassData(&data);
    // The floor keeps the mass positive; Box2D would replace zero or less with 1.
    float mass = std::max(_mass, 1e-4f);
    if (data.mass > 0.f) {
        // Inertia grows linearly with mass, so one factor serves: shapes giving mass 4 and inertia
        // 2, with _mass 1, end up with inertia 0.5.
        data.I *= mass / data.mass;
        data.mass = mass;
    } else {
        data.mass = mass;
        data.center.SetZero();
        // The inertia has to be positive, or the body would not respond to torque. A mass of 3
        // gives 0.5.
        data.I = mass * kBareInertiaPerMass;
    }
    _body->SetMassData(&data);
    // Comes after the mass is set, because the reach is measured from the centre of mass.
    UpdateSweep();
}

void Rigidbody2D::UpdateSweep() {
    bool wanted = _body && _world && _type == RigidbodyType2D::Dynamic &&
                  _collisionDetection == CollisionDetectionMode2D::Continuous;
    // _swept mirrors membership in _sweptBodies: the list changes only when the flag does, and the
    // find below relies on the entry being there.
    if (wanted != _swept) {
        _swept = wanted;
        if (wanted)
            _world->_sweptBodies.push_back(this);
        else
            _world->_sweptBodies.erase(std::find(_world->_sweptBodies.begin(), _world->_sweptBodies.end(), this));
    }
    if (!wanted) {
        if (_body) _body->SetBullet(false);
        return;
    }
    // Sizes in the body's frame, for the per-step choice of sweeping.
    b2Vec2 center = _body->GetLocalCenter();
    // Both start at the extreme that the first shape replaces. A circle of radius 0.5 centred 2
    // units from the centre of mass gives thickness 1 and reach 2.5.
    float thickness = b2_maxFloat, reach = 0.f;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            auto* circle = static_cast<const b2CircleShape*>(shape);
            thickness = std::min(thickness, 2.f * circle->m_radius);
            reach = std::max(reach, b2Distance(circle->m_p, center) + circle->m_radius);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            auto* polygon = static_cast<const b2PolygonShape*>(shape);
            // The polygon's extent is taken along the body's own axes: a 4 by 0.2 bar lying along
            // x has thickness 0.2.
            b2Vec2 lo(b2_maxFloat, b2_maxFloat), hi(-b2_maxFloat, -b2_maxFloat);
            for (int i = 0; i < polygon->m_count; ++i) {
                lo = b2Min(lo, polygon->m_vertices[i]);
                hi = b2Max(hi, polygon->m_vertices[i]);
                reach = std::max(reach, b2Distance(polygon->m_vertices[i], center));
            }
            thickness = std::min(thickness, std::min(hi.x - lo.x, hi.y - lo.y));
        }
    }
    // With no circle or polygon the start value is still there; store 0 instead of a huge
    // thickness.
    _thickness = thickness == b2_maxFloat ? 0.f : thickness;
    _reach = reach;
}

// The native world has no axis freezes: a dynamic body frozen on one axis rides a line joint to
// the ground, one frozen on both a pin; kinematic bodies simply lose that part of their velocity.
void Rigidbody2D::ApplyConstraints() {
    // Box2D does not allow joints to be created or destroyed during a step.
    if (!_body || !_world || _world->_world->IsLocked()) return;
    b2World& world = *_world->_world;
    // The old joint is replaced, not adjusted, since its ground anchor marks where the body was
    // when it was made. The member and the user data are cleared first so that neither outlives
    // it.
    if (_freezeJoint) {
        b2Joint* joint = _freezeJoint;
        _freezeJoint = nullptr;
        joint->GetUserData().pointer = 0;
        world.DestroyJoint(joint);
    }
    if (_body->IsFixedRotation() != FreezeRotation()) {
        _body->SetFixedRotation(FreezeRotation());
        // SetFixedRotation makes Box2D recompute the mass from the shapes, so the configured mass
        // must be put back.
        ApplyMass();
    }
    bool freezeX = HasConstraint(_constraints, RigidbodyConstraints2D::FreezePositionX);
    bool freezeY = HasConstraint(_constraints, RigidbodyConstraints2D::FreezePositionY);
    if (_type == RigidbodyType2D::Kinematic) {
        b2Vec2 v = _body->GetLinearVelocity();
        if (freezeX) v.x = 0.f;
        if (freezeY) v.y = 0.f;
        _body->SetLinearVelocity(v);
        if (FreezeRotation()) _body->SetAngularVelocity(0.f);
        return;
    }
    if (_type != RigidbodyType2D::Dynamic || (!freezeX && !freezeY)) return;
    b2Vec2 center = _body->GetWorldCenter();
    // The address carries a tag, so readers of the user data must take it off before using the
    // pointer.
    uintptr_t owner = reinterpret_cast<uintptr_t>(this) | kFreezeJointTag;
    if (freezeX && freezeY) {
        b2RevoluteJointDef def;
        def.bodyA = _world->_ground;
        def.bodyB = _body;
        // A world point serves as the ground's local anchor, which takes the ground body to be
        // unrotated at the origin. Pinning the centre of mass stops both axes but still lets the
        // body turn.
        def.localAnchorA = center;
        def.localAnchorB = _body->GetLocalCenter();
        def.userData.pointer = owner;
        _freezeJoint = world.CreateJoint(&def);
    } else {
        b2WheelJointDef def;
        def.bodyA = _world->_ground;
        def.bodyB = _body;
        def.localAnchorA = center;
        def.localAnchorB = _body->GetLocalCenter();
        // The axis is the direction left free: freezing x lets the body slide along (0, 1).
        def.localAxisA = freezeX ? b2Vec2(0.f, 1.f) : b2Vec2(1.f, 0.f);
        def.userData.pointer = owner;
        _freezeJoint = world.CreateJoint(&def);
    }
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == _type) return;
    _type = type;
    if (!_body) return;
    // A change of kind rebuilds the native contacts; to handlers the contacts that survive it go on.
    ++_world->_keepContacts;
    _body->SetType(ToB2(type));
    // Collected first, so no collider is rebuilt while _colliders is being walked.
    std::vector<Collider2D*> triggers;
    for (Collider2D* c : _colliders)
        if (c->_isTrigger) triggers.push_back(c);
    for (Collider2D* c : triggers) _world->RebuildCollider(*c, true);
    // Must balance the increment above; as a counter it also lets such spans nest.
    --_world->_keepContacts;
    // SetType recomputes the mass from the shapes, so it is applied again. The constraints follow,
    // as they take a different form for each body type.
    ApplyMass();
    ApplyConstraints();
    _world->_findNewContacts = true;
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (simulated == _simulated) return;
    _simulated = simulated;
    RefreshInWorld();
}

// With a body present its pose wins, so a change made straight to the transform shows here only
// after a sync.
Vector2 Rigidbody2D::Position() const {
    return _body ? FromB2(_body->GetPosition()) : transform().Position().XY();
}

void Rigidbody2D::SetPosition(Vector2 position) {
    Transform& t = transform();
    t.SetPosition({position.x, position.y, t.Position().z});
    if (!_body) return;
    _body->SetTransform(ToB2(position), _body->GetAngle());
    _writtenX = position.x;
    _writtenY = position.y;
    // Read after the transform is written, so the stamp already includes this change.
    _stamp = t.ChangeStamp();
    _world->NoteTeleport(*_body);
    // Moves the freeze joint's anchor along; the old one would pull the body back to where it came
    // from.
    ApplyConstraints();
}

float Rigidbody2D::Rotation() const {
    return _body ? _body->GetAngle() * Mathf::Rad2Deg : transform().Rotation();
}

void Rigidbody2D::SetRotation(float degrees) {
    Transform& t = transform();
    t.SetRotation(degrees);
    if (!_body) return;
    float angle = degrees * Mathf::Deg2Rad;
    _body->SetTransform(_body->GetPosition(), angle);
    _writtenAngle = angle;
    _stamp = t.ChangeStamp();
    _world->NoteTeleport(*_body);
    // Turning about the body's origin shifts a centre of mass that lies off it, and that is the
    // point the joint holds.
    if (_freezeJoint) ApplyConstraints();
}

void Rigidbody2D::MovePosition(Vector2 position) {
    // A body that takes no part in the step, or is static, is teleported instead.
    if (!IsInWorld() || _type == RigidbodyType2D::Static) {
        SetPosition(position);
        return;
    }
    _moveTarget = position;
    // A later call before the step replaces the target, while the flag keeps the body in the list
    // once even if it is both moved and turned.
    if (!_moving) {
        _moving = true;
        _world->_movers.push_back(this);
    }
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!IsInWorld() || _type == RigidbodyType2D::Static) {
        SetRotation(degrees);
        return;
    }
    _moveAngle = degrees * Mathf::Deg2Rad;
    if (!_moving) {
        _moving = true;
        _world->_movers.push_back(this);
    }
}

Vector2 Rigidbody2D::Velocity() const { return _body ? FromB2(_body->GetLinearVelocity()) : _velocity; }

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    // Kinematic bodies have no freeze joint, so frozen axes are cut from the velocity here; for
    // dynamic ones the joint does the work.
    if (_type == RigidbodyType2D::Kinematic) {
        if (HasConstraint(_constraints, RigidbodyConstraints2D::FreezePositionX)) velocity.x = 0.f;
        if (HasConstraint(_constraints, RigidbodyConstraints2D::FreezePositionY)) velocity.y = 0.f;
    }
    _velocity = velocity;
    if (_body) _body->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::AngularVelocity() const {
    return (_body ? _body->GetAngularVelocity() : _angularVelocity) * Mathf::Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (FreezeRotation()) degreesPerSecond = 0.f;
    _angularVelocity = degreesPerSecond * Mathf::Deg2Rad;
    if (_body) _body->SetAngularVelocity(_angularVelocity);
}

void Rigidbody2D::SetMass(float mass) {
    _mass = mass;
    ApplyMass();
    // ApplyMass works out the centre of mass again, and the joint's anchors are taken from it.
    if (_freezeJoint) ApplyConstraints();
}

void Rigidbody2D::SetGravityScale(float scale) {
    _gravityScale = scale;
    if (_body) {
        _body->SetGravityScale(scale);
        // Box2D does not wake a body for a new gravity scale, so one at rest would go on ignoring
        // it.
        _body->SetAwake(true);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    // Negative damping would add speed instead of removing it.
    _drag = std::max(0.f, drag);
    if (_body) _body->SetLinearDamping(_drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.f, drag);
    if (_body) _body->SetAngularDamping(_angularDrag);
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
    _collisionDetection = mode;
    UpdateSweep();
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    if (constraints == _constraints) return;
    _constraints = constraints;
    // Clears the stored spin too, so it is not there to be used later.
    if (FreezeRotation()) _angularVelocity = 0.f;
    ApplyConstraints();
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Forces on a body outside the world are dropped, not kept for its return.
    if (!IsInWorld() || _type != RigidbodyType2D::Dynamic) return;
    // An impulse changes the velocity at once: 6 on mass 2 adds 3. A force acts over the next
    // step: 6 for 0.02 s on mass 2 adds 0.06.
    if (mode == ForceMode2D::Impulse)
        _body->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        _body->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (!IsInWorld() || _type != RigidbodyType2D::Dynamic) return;
    // Off the centre of mass, the push also makes the body spin.
    if (mode == ForceMode2D::Impulse)
        _body->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
    else
        _body->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    // Even past this check, torque does nothing while rotation is frozen, since Box2D then gives
    // the body zero inverse inertia.
    if (!IsInWorld() || _type != RigidbodyType2D::Dynamic) return;
    if (mode == ForceMode2D::Impulse)
        _body->ApplyAngularImpulse(torque, true);
    else
        _body->ApplyTorque(torque, true);
}

Vector2 Rigidbody2D::WorldCenterOfMass() const {
    return _body ? FromB2(_body->GetWorldCenter()) : transform().Position().XY();
}

bool Rigidbody2D::IsAwake() const { return _body && _body->IsAwake(); }
void Rigidbody2D::WakeUp() {
    // Restarts the count of still time, with or without a body.
    _restTime = 0.f;
    if (_body) _body->SetAwake(true);
}
void Rigidbody2D::Sleep() {
    if (_body) _body->SetAwake(false);
}
// Having a body is not enough: it is kept, but disabled, while the component is off or not
// simulated.
bool Rigidbody2D::IsInWorld() const { return _body && _body->IsEnabled(); }

// True as soon as one attached collider touches the other; a body without colliders touches
// nothing.
bool Rigidbody2D::IsTouching(const Collider2D& other) const {
    return std::any_of(_colliders.begin(), _colliders.end(), [&](const Collider2D* c) { return c->IsTouching(other); });
}

}  // namespace Engine
