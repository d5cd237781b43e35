/*
 * Runs a Box2D world for the physics components: transforms moved by code are pushed into native
 * bodies, the world steps, and the resulting poses go back to the transforms. Simulate fixes that
 * order; overlap queries do the first part themselves. Change stamps tell code's moves from the
 * world's own writes, so unmoved objects are passed over. Components may arrive in varying order:
 * colliders wait for their body and joints for both bodies, and AddBody picks up those waiting.
 * Native objects carry their component in user data, which the callbacks read.
 */
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/ScratchVector.h"
#include "physics/BoxCollider2D.h"
#include "physics/CapsuleCollider2D.h"
#include "physics/CircleCollider2D.h"
#include "physics/Collider2D.h"
#include "physics/FixedJoint2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/Joint2D.h"
#include "physics/PolygonCollider2D.h"
#include "physics/SliderJoint2D.h"
#include "physics/PhysicsNative.h"
#include "physics/Rigidbody2D.h"

namespace Engine {

using namespace PhysicsNative;

// Here rather than beside each type: every physics component links this file in, so templates
// can name any of them even when no code mentions that type.
ENGINE_REGISTER_COMPONENT(Rigidbody2D, "Rigidbody2D");
ENGINE_REGISTER_COMPONENT(BoxCollider2D, "BoxCollider2D");
ENGINE_REGISTER_COMPONENT(CircleCollider2D, "CircleCollider2D");
ENGINE_REGISTER_COMPONENT(PolygonCollider2D, "PolygonCollider2D");
ENGINE_REGISTER_COMPONENT(CapsuleCollider2D, "CapsuleCollider2D");
ENGINE_REGISTER_COMPONENT(HingeJoint2D, "HingeJoint2D");
ENGINE_REGISTER_COMPONENT(SliderJoint2D, "SliderJoint2D");
ENGINE_REGISTER_COMPONENT(FixedJoint2D, "FixedJoint2D");

namespace {

// Pose differences up to this, in metres and radians, are taken as rounding and not as a move.
constexpr float kPoseTolerance = 1e-5f;
constexpr float kMinRadius = 0.001f;
// The native polygon welds points closer than half its slop; keep pieces clear of that.
constexpr float kMinPointDistance = 0.5f * b2_linearSlop * 1.05f;
constexpr float kMinHalfExtent = 0.5f * b2_linearSlop * 1.05f;

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

// The number of parents, 0 for a root. Sorting by it puts a parent's body ahead of those below it.
int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// Tells whether Box2D can build a polygon from the points: at least 3 and at most the native
// maximum, none closer than the weld distance, and enclosing more than the speck used as a
// fallback. The shoelace sum is twice the signed area: a unit square gives 2 or -2 depending on
// its winding, and 1 after fabs and halving.
bool ValidPiece(const b2Vec2* points, int count) {
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    float area = 0.f;
    for (int i = 0; i < count; ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
        for (int j = i + 1; j < count; ++j)
            if (b2DistanceSquared(points[i], points[j]) < kMinPointDistance * kMinPointDistance) return false;
    }
    return std::fabs(area) * 0.5f > 4.f * kMinHalfExtent * kMinHalfExtent;
}

// Null for the ground, for carriers and for the hosts of colliders without a body, which are
// created with no owner.
Rigidbody2D* OwnerOf(b2Body& body) {
    return reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
}

// The angle is in radians and not wrapped, so a full turn counts as a different pose.
bool SamePose(const b2Body& body, Vector2 p, float angle) {
    const b2Vec2& q = body.GetPosition();
    return std::fabs(q.x - p.x) <= kPoseTolerance && std::fabs(q.y - p.y) <= kPoseTolerance &&
           std::fabs(body.GetAngle() - angle) <= kPoseTolerance;
}

}  // namespace

// Forwards Box2D's callbacks to the world. The goodbye calls come when a body is destroyed with
// joints or fixtures still on it; destroying a joint or fixture directly does not raise them, so
// code that does this clears its own pointers.
class PhysicsWorld::Listener : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
public:
    explicit Listener(PhysicsWorld& world) : _world(world) {}
    void BeginContact(b2Contact* contact) override { _world.BeginContact(contact); }
    void EndContact(b2Contact* contact) override { _world.EndContact(contact); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return _world.ShouldCollide(a, b); }
    void SayGoodbye(b2Joint* joint) override { _world.NativeJointDestroyed(joint); }
    void SayGoodbye(b2Fixture* fixture) override { _world.NativeFixtureDestroyed(fixture); }

private:
    PhysicsWorld& _world;
};

PhysicsWorld::PhysicsWorld(Application& app) : _app(app) {
    _layerMatrix.fill(LayerMask::All);
    _world = std::make_unique<b2World>(b2Vec2(0.f, -9.81f));
    _listener = std::make_unique<Listener>(*this);
    _world->SetContactListener(_listener.get());
    _world->SetContactFilter(_listener.get());
    _world->SetDestructionListener(_listener.get());
    // A default body definition is static and unrotated at the origin, so ground space equals
    // world space. TryCreateJoint relies on this for joints tied to the world.
    b2BodyDef ground;
    _ground = _world->CreateBody(&ground);
    // Step and contact dispatch are separate hooks, so handlers do not run inside the step and may
    // change the world. With auto simulation off, neither hook does anything.
    _hooks.push_back(app.AddHook(FramePhase::PhysicsWorld, [this] {
        if (_autoSimulation) Simulate(_app.Time().fixedDeltaTime);
    }));
    _hooks.push_back(app.AddHook(FramePhase::PhysicsContacts, [this] {
        if (_autoSimulation) DispatchContacts();
    }));
    _layerSubscription = app.layerChanged.Add([this](GameObject& object, int) { OnLayerChanged(object); });
}

PhysicsWorld::~PhysicsWorld() {
    // These hold lambdas that use this object, so they go first.
    _hooks.clear();
    _layerSubscription.Dispose();
    // Components that outlive the world (none, normally: scenes go first) forget it.
    for (Collider2D* c : _colliders) {
        // Native pointers are just dropped here; freeing the world below frees what they point to.
        c->_world = nullptr;
        c->_host = nullptr;
        c->_ownsHost = false;
        c->_fixtures.clear();
        c->_rigidbody = nullptr;
    }
    for (Rigidbody2D* b : _bodies) {
        b->_world = nullptr;
        b->_body = nullptr;
        b->_freezeJoint = nullptr;
        b->_colliders.clear();
    }
    for (Joint2D* j : _joints) {
        j->_world = nullptr;
        j->_joint = nullptr;
    }
    // Detached before the world is freed, so that its teardown cannot call into a half-destroyed
    // object.
    _world->SetContactListener(nullptr);
    _world->SetDestructionListener(nullptr);
    _world->SetContactFilter(nullptr);
    _world.reset();
}

Vector2 PhysicsWorld::Gravity() const { return FromB2(_world->GetGravity()); }

void PhysicsWorld::SetGravity(Vector2 gravity) {
    _world->SetGravity(ToB2(gravity));
    // Sleeping bodies are not integrated and would ignore the new gravity.
    for (b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

// Keeps the matrix symmetric, so either order of layers gives the same answer: for layers 3 and 5,
// row 3 changes bit 5 and row 5 changes bit 3. An unchanged pair returns early, which spares
// refiltering the colliders on both layers.
void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
    if (GetLayerCollision(layerA, layerB) == collide) return;
    if (collide) {
        _layerMatrix[layerA] |= LayerMask::Of(layerB);
        _layerMatrix[layerB] |= LayerMask::Of(layerA);
    } else {
        _layerMatrix[layerA] &= ~LayerMask::Of(layerB);
        _layerMatrix[layerB] &= ~LayerMask::Of(layerA);
    }
    for (Collider2D* c : _colliders) {
        int layer = c->gameObject().Layer();
        if (layer == layerA || layer == layerB) RefilterCollider(*c);
    }
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (_layerMatrix[layerA] & LayerMask::Of(layerB)) != 0;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < 32 ? _layerMatrix[layer] : 0u;
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
    // Values below 1 are raised, so constraints are solved at least once in a step.
    _velocityIterations = std::max(1, velocityIterations);
    _positionIterations = std::max(1, positionIterations);
}

bool PhysicsWorld::IsStepping() const { return _world->IsLocked(); }

void PhysicsWorld::SetAllowSleeping(bool allow) { _world->SetAllowSleeping(allow); }

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    // Builds the native body at the transform's current pose, then links what was waiting for it:
    // colliders on the object or below it, and pending joints. Those come last because
    // AttachCollider and TryCreateJoint need _body to be set.
    Transform& t = rb.transform();
    Vector3 p = t.Position();
    float angle = t.Rotation() * Mathf::Deg2Rad;
    b2BodyDef def;
    def.type = ToB2(rb._type);
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.linearVelocity = ToB2(rb._velocity);
    def.angularVelocity = rb._angularVelocity;
    def.linearDamping = rb._drag;
    def.angularDamping = rb._angularDrag;
    def.gravityScale = rb._gravityScale;
    def.fixedRotation = rb.FreezeRotation();
    // A disabled body has no broad-phase proxies, so the fixtures attached below make no contacts
    // until it is enabled.
    def.enabled = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb._world = this;
    rb._body = _world->CreateBody(&def);
    // Stamp and pose are recorded as already synced, so that SyncTransforms and WriteBack do not
    // take the creation for a move.
    rb._stamp = t.ChangeStamp();
    rb._writtenX = p.x;
    rb._writtenY = p.y;
    rb._writtenAngle = angle;
    rb._depth = Depth(t);
    _bodies.push_back(&rb);
    _bodiesUnsorted = true;
    _slotsStale = true;
    // RemoveBody takes a body off this list but leaves its flag, so the two are matched again
    // here.
    if (rb._awakeAtWrite) _awakeAtWrite.push_back(&rb);
    NoteNesting(rb);
    // Bodies further down that entered the world earlier now have this one above them.
    for (Rigidbody2D* below : rb.gameObject().GetComponentsInChildren<Rigidbody2D>(true))
        if (below != &rb && below->_world == this) NoteNesting(*below);
    rb.ApplyMass();
    AdoptColliders(rb);
    RetryPendingJoints();
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb, bool reattach) {
    if (rb._moving) {
        EraseValue(_movers, &rb);
        rb._moving = false;
    }

    // A copy, because DetachCollider removes entries from rb._colliders.
    std::vector<Collider2D*> colliders = rb._colliders;
    for (Collider2D* c : colliders) DetachCollider(*c);
    if (rb._freezeJoint) {
        b2Joint* j = rb._freezeJoint;
        rb._freezeJoint = nullptr;
        j->GetUserData().pointer = 0;
        _world->DestroyJoint(j);
    }
    b2Body* body = rb._body;
    rb._body = nullptr;
    // Joints still tied to the body are destroyed with it. NativeJointDestroyed then puts the
    // active ones on the waiting list, from which a later AddBody can bring them back.
    if (body) _world->DestroyBody(body);
    rb.UpdateSweep();
    EraseValue(_bodies, &rb);
    EraseValue(_awakeAtWrite, &rb);
    if (rb._nested) EraseValue(_nestedBodies, &rb);
    rb._nested = false;
    // Slots are positions in _bodies, and the erase above may have shifted them.
    _slotsStale = true;
    rb._world = nullptr;
    // Colliders that stay behind fall to the next body up, or become static.
    if (!reattach) return;
    for (Collider2D* c : colliders)
        if (c->_world == this) AttachCollider(*c);
}

// Takes over this body's colliders from static hosts or from a body further up. A collider with a
// nearer body is left to that one. One that is registered here but has no host was waiting for
// this body and is attached now; one that has a host is not rebuilt.
void PhysicsWorld::AdoptColliders(Rigidbody2D& rb) {
    for (Collider2D* c : rb.gameObject().GetComponentsInChildren<Collider2D>(true)) {
        if (c->_world != this) continue;
        if (c->gameObject().GetComponentInParent<Rigidbody2D>() != &rb) continue;
        if (c->_rigidbody == &rb && c->_host) continue;
        DetachCollider(*c);
        AttachCollider(*c);
    }
}

// Follows a SetTransform made on behalf of code. SetTransform wakes nothing, so the body is woken
// here, and a static or kinematic one also wakes the dynamic bodies around its new place. The rest
// clock restarts, or SettleRestingIslands could put the body straight back to sleep.
void PhysicsWorld::NoteTeleport(b2Body& body) {
    if (Rigidbody2D* rb = OwnerOf(body)) rb->_restTime = 0.f;
    if (body.GetType() != b2_staticBody) body.SetAwake(true);
    if (body.GetType() != b2_dynamicBody) WakeOverlapping(body);
    _findNewContacts = true;
}

// Bodies asleep against something that code moved or grew would never notice it.
void PhysicsWorld::WakeOverlapping(b2Body& body) {
    if (!body.IsEnabled() || !body.GetFixtureList()) return;
    b2AABB box;
    // Starts inside out, so the first Combine gives that piece's box alone.
    box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB piece;
            f->GetShape()->ComputeAABB(&piece, body.GetTransform(), i);
            box.Combine(piece);
        }
    struct Waker : b2QueryCallback {
        b2Body* self;
        bool ReportFixture(b2Fixture* f) override {
            b2Body* other = f->GetBody();
            // Returning true asks Box2D for the next fixture; false would end the query early.
            if (other == self || other->GetType() != b2_dynamicBody) return true;
            if (Rigidbody2D* rb = OwnerOf(*other)) rb->_restTime = 0.f;
            other->SetAwake(true);
            return true;
        }
    } waker;
    waker.self = &body;
    _world->QueryAABB(&waker, box);
}

// ---------------------------------------------------------------------------------------------
// Colliders

void PhysicsWorld::AddCollider(Collider2D& c) {
    c._world = this;
    // Events numbered below this are older than the collider's stay in the world, and Deliver
    // withholds them from it: if this gives 13, an enter event numbered 10 is dropped.
    c._liveSince = ++_serial;
    _colliders.push_back(&c);
    AttachCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    // Detaching ends live contacts and so reports their exits. Pairs parked by an earlier rebuild
    // have no contact left to end, hence DropLimboOf.
    DetachCollider(c);
    DropLimboOf(c);
    EraseValue(_colliders, &c);
    c._world = nullptr;
}

// Gives a collider its host and fixtures. The host is the Rigidbody2D's own native body, a carrier
// for a trigger on a body that is not dynamic, or a private native body when there is no
// Rigidbody2D above. The collider must be detached beforehand, because this appends to several
// lists without looking for duplicates.
void PhysicsWorld::AttachCollider(Collider2D& c) {
    Transform& ct = c.transform();
    Rigidbody2D* rb = c.gameObject().GetComponentInParent<Rigidbody2D>();
    c._rigidbody = rb;
    if (rb) rb->_colliders.push_back(&c);
    c._stamp = ct.ChangeStamp();
    // A body that has not entered the world yet takes its colliders in when it does.
    if (rb && !rb->_body) return;

    Vector3 position = ct.Position();
    float rotation = ct.Rotation();
    Vector3 lossy = ct.LossyScale();
    Vector2 relPosition;
    float relAngle = 0.f;
    b2Body* host = nullptr;
    if (rb) {
        if (&rb->gameObject() != &c.gameObject()) {
            Transform& bt = rb->transform();
            // The offset in the body's frame. With the body at (10, 0) turned 90 degrees and the
            // collider at (10, 2), the difference (0, 2) turned back gives (2, 0).
            relPosition = Rotate((position - bt.Position()).XY(), -bt.Rotation());
            relAngle = rotation - bt.Rotation();
        }
        if (c._isTrigger && rb->_type != RigidbodyType2D::Dynamic) {
            // Triggers on bodies that are not dynamic ride a sensor carrier that follows the
            // body, so they still meet static and kinematic colliders.
            b2BodyDef def;
            // Box2D makes no contact between two bodies when neither is dynamic, hence the type.
            // Without gravity the carrier does not fall away from its owner, and without sleep its
            // contacts keep being updated.
            def.type = b2_dynamicBody;
            def.position = rb->_body->GetPosition();
            def.angle = rb->_body->GetAngle();
            def.gravityScale = 0.f;
            def.allowSleep = false;
            def.enabled = rb->_body->IsEnabled();
            host = _world->CreateBody(&def);
            c._ownsHost = true;
            c._carried = true;
            _carriedColliders.push_back(&c);
        } else {
            host = rb->_body;
        }
    } else {
        b2BodyDef def;
        // A free trigger is dynamic for the same reason as a carrier: it has to meet static
        // colliders.
        def.type = c._isTrigger ? b2_dynamicBody : b2_staticBody;
        def.position.Set(position.x, position.y);
        def.angle = rotation * Mathf::Deg2Rad;
        def.gravityScale = 0.f;
        def.allowSleep = !c._isTrigger;
        host = _world->CreateBody(&def);
        c._ownsHost = true;
    }
    c._host = host;
    // SyncBody and SyncLooseCollider compare with these later to decide on a rebuild.
    c._builtScale = {lossy.x, lossy.y};
    c._builtPosition = relPosition;
    c._builtAngle = relAngle;
    // A loose collider has a transform apart from a body's, so no body's stamp tells when it
    // moves. SyncTransforms checks these one by one.
    if (!rb || &rb->gameObject() != &c.gameObject()) {
        c._loose = true;
        _looseColliders.push_back(&c);
    }

    ScratchVector<ColliderShape2D> shapes;
    c.BuildShapes({lossy.x, lossy.y}, *shapes);
    float r = relAngle * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    // Applies rotation and offset alone; the scale was handed to BuildShapes.
    auto place = [&](Vector2 p) {
        return b2Vec2(relPosition.x + cs * p.x - sn * p.y, relPosition.y + sn * p.x + cs * p.y);
    };
    b2FixtureDef def;
    def.density = 1.f;
    def.friction = c._friction;
    def.restitution = c._bounciness;
    def.isSensor = c._isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    for (const ColliderShape2D& shape : *shapes) {
        if (shape.circle) {
            b2CircleShape circle;
            circle.m_p = place(shape.center);
            // The sign is dropped and a tiny radius raised: -2 gives 2, and 0 gives 0.001.
            circle.m_radius = std::max(std::fabs(shape.radius), kMinRadius);
            def.shape = &circle;
            c._fixtures.push_back(host->CreateFixture(&def));
            continue;
        }
        b2Vec2 points[b2_maxPolygonVertices];
        // Points past the native maximum are left out.
        int count = static_cast<int>(std::min<size_t>(shape.points.size(), b2_maxPolygonVertices));
        b2Vec2 centroid(0.f, 0.f);
        for (int i = 0; i < count; ++i) {
            points[i] = place(shape.points[i]);
            centroid += points[i];
        }
        b2PolygonShape polygon;
        if (ValidPiece(points, count)) {
            polygon.Set(points, count);
        } else if (count > 0) {
            // Shrunk to almost nothing (a scale near 0): keep a speck so the body stays whole.
            centroid *= 1.f / static_cast<float>(count);
            polygon.SetAsBox(kMinHalfExtent, kMinHalfExtent, centroid, 0.f);
        } else {
            continue;
        }
        def.shape = &polygon;
        c._fixtures.push_back(host->CreateFixture(&def));
    }
    if (c._ownsHost && host->GetType() == b2_dynamicBody) {
        // A fixed mass centred on the host's origin replaces the one Box2D derived from the
        // shapes. The centre matters for carriers: Simulate gives them their owner's velocities,
        // and a kinematic owner turns about its origin.
        b2MassData mass{1.f, b2Vec2(0.f, 0.f), 1.f};
        host->SetMassData(&mass);
    }
    if (rb && host == rb->_body) {
        // Creating fixtures makes Box2D recompute the mass from their density, so ApplyMass has to
        // come after them.
        rb->ApplyMass();
        rb->ApplyConstraints();
    }
    // Sleeping dynamic bodies beside a new obstacle or trigger are woken so that they notice it.
    if (host->GetType() != b2_dynamicBody || c._ownsHost) WakeOverlapping(*host);
    if (host->GetType() != b2_staticBody) {
        if (rb && host == rb->_body) rb->_restTime = 0.f;
        host->SetAwake(true);
    }
}

// Takes a collider off its host but leaves it registered with the world. Destroying the fixtures
// makes Box2D end their contacts at once, so EndContact runs while the collider still has its body
// set. Works on a collider that is not attached as well.
void PhysicsWorld::DetachCollider(Collider2D& c) {
    if (c._host) {
        // DestroyFixture raises no goodbye call, so the list does not shrink under this loop.
        for (b2Fixture* f : c._fixtures) c._host->DestroyFixture(f);
        c._fixtures.clear();
        if (c._ownsHost) _world->DestroyBody(c._host);
    }
    c._host = nullptr;
    c._ownsHost = false;
    if (c._carried) {
        EraseValue(_carriedColliders, &c);
        c._carried = false;
    }
    if (c._loose) {
        EraseValue(_looseColliders, &c);
        c._loose = false;
    }
    if (Rigidbody2D* rb = c._rigidbody) {
        EraseValue(rb->_colliders, &c);
        c._rigidbody = nullptr;
        if (rb->_body) {
            rb->ApplyMass();
            rb->ApplyConstraints();
        }
    }
}

// Replaces the fixtures after a change of scale or place. With keepContacts, contacts ended on the
// way are parked in limbo, and pairs that touch again in the next step carry on without an exit
// and a new enter. A counter and not a flag, so a nested rebuild does not switch it off early.
void PhysicsWorld::RebuildCollider(Collider2D& c, bool keepContacts) {
    if (keepContacts) ++_keepContacts;
    DetachCollider(c);
    AttachCollider(c);
    if (keepContacts) --_keepContacts;
}

// Refilter marks existing contacts for a new check and lets missing ones be found. Box2D does not
// update contacts between sleeping bodies, so both sides are woken.
void PhysicsWorld::RefilterCollider(Collider2D& c) {
    for (b2Fixture* f : c._fixtures) f->Refilter();
    if (c._host && c._host->GetType() != b2_staticBody) c._host->SetAwake(true);
    if (c._host) WakeOverlapping(*c._host);
    _findNewContacts = true;
}

void PhysicsWorld::OnLayerChanged(GameObject& object) {
    for (Collider2D* c : object.GetComponents<Collider2D>())
        if (c->_world == this) RefilterCollider(*c);
}

void PhysicsWorld::NativeFixtureDestroyed(b2Fixture* fixture) {
    // Comes for fixtures still on a body that is being destroyed; the dead pointer has to leave
    // the collider's list.
    auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    if (c) EraseValue(c->_fixtures, fixture);
}

// ---------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::SetPending(Joint2D& joint, bool pending) {
    // The flag mirrors membership of _pendingJoints, so repeated calls neither add the joint twice
    // nor search the list.
    if (joint._pending == pending) return;
    joint._pending = pending;
    if (pending)
        _pendingJoints.push_back(&joint);
    else
        EraseValue(_pendingJoints, &joint);
}

// Brings the native joint in line with the component. Joints cannot be made or destroyed during a
// step, so a call made then is listed once and replayed by Simulate. The component's state is read
// at that later time: enabled and disabled again within one step, it ends as disabled.
void PhysicsWorld::RefreshJoint(Joint2D& joint) {
    if (_world->IsLocked()) {
        if (std::find(_deferredJoints.begin(), _deferredJoints.end(), &joint) == _deferredJoints.end())
            _deferredJoints.push_back(&joint);
        return;
    }
    bool wanted = joint.IsActiveAndEnabled();
    // A rebuild is this destroy followed by the fresh create below.
    if (joint._joint && (!wanted || joint._rebuild)) DestroyNativeJoint(joint);
    joint._rebuild = false;
    if (wanted && !joint._joint)
        SetPending(joint, !TryCreateJoint(joint));
    else if (!wanted)
        SetPending(joint, false);
}

// These lists hold raw pointers, so a joint that is about to go must leave them first.
void PhysicsWorld::RemoveJoint(Joint2D& joint) {
    DestroyNativeJoint(joint);
    SetPending(joint, false);
    EraseValue(_deferredJoints, &joint);
    EraseValue(_joints, &joint);
    joint._world = nullptr;
}

void PhysicsWorld::RetryPendingJoints() {
    if (_pendingJoints.empty() || _world->IsLocked()) return;
    // SetPending edits the list, so the loop runs over a copy.
    std::vector<Joint2D*> waiting = _pendingJoints;
    for (Joint2D* j : waiting)
        if (j->_pending && !j->_joint && TryCreateJoint(*j)) SetPending(*j, false);
}

// Makes the native joint from the current transforms, or returns false and changes nothing while a
// body is missing. A connected body that was set and has gone keeps failing here and does not turn
// into a tie to the world. A body connected to itself fails too.
bool PhysicsWorld::TryCreateJoint(Joint2D& joint) {
    Rigidbody2D* own = joint.AttachedRigidbody();
    if (!own || !own->_body) return false;
    b2Body* bodyA = _ground;
    Rigidbody2D* connected = nullptr;
    if (joint._hasConnected) {
        connected = joint._connected.Get();
        if (!connected || !connected->_body || connected == own) return false;
        bodyA = connected->_body;
    }
    Transform& ot = own->transform();
    Vector2 ownPosition = ot.Position().XY();
    float ownRotation = ot.Rotation();
    // Goes through world space because native bodies have no scale: anchor (1, 0) on an unrotated
    // object of scale 2 at (5, 0) lies at (7, 0), which makes localB (2, 0).
    Vector3 anchorWorld = joint.transform().TransformPoint(Vector3(joint._anchor));
    Vector2 localB = Rotate(anchorWorld.XY() - Vector2(ownPosition), -ownRotation);
    Vector2 localA;
    float connectedRotation = 0.f;
    if (connected) {
        Transform& ct = connected->transform();
        Vector2 connectedPosition = ct.Position().XY();
        connectedRotation = ct.Rotation();
        Vector2 world = anchorWorld.XY();
        // In automatic mode both anchors name one world point, so the joint starts without pulling
        // the bodies together. The result is stored for ConnectedAnchor to report.
        if (joint._autoConfigure)
            joint._connectedAnchor = ct.InverseTransformPoint(anchorWorld).XY();
        else
            world = ct.TransformPoint(Vector3(joint._connectedAnchor)).XY();
        localA = Rotate(world - connectedPosition, -connectedRotation);
    } else {
        if (joint._autoConfigure) joint._connectedAnchor = anchorWorld.XY();
        // The ground lies unrotated at the origin, so a world point is also a local point of it.
        localA = joint._connectedAnchor;
    }
    Joint2D::Frame frame{bodyA,  own->_body, localA, localB, (ownRotation - connectedRotation) * Mathf::Deg2Rad,
                         connectedRotation, ownRotation};
    b2Joint* native = joint.CreateNative(*_world, frame);
    if (!native) return false;
    native->GetUserData().pointer = reinterpret_cast<uintptr_t>(&joint);
    joint._joint = native;
    return true;
}

// Does nothing without a native joint. Box2D sends no goodbye for a joint destroyed this way, so
// the component's pointer is cleared here.
void PhysicsWorld::DestroyNativeJoint(Joint2D& joint) {
    if (!joint._joint) return;
    b2Joint* native = joint._joint;
    joint._joint = nullptr;
    native->GetUserData().pointer = 0;
    _world->DestroyJoint(native);
}

// Box2D is destroying the joint along with one of its bodies. The low bit of the owner tells the
// two kinds apart, since the address of an aligned object leaves it 0; it has to be masked off
// before the cast.
void PhysicsWorld::NativeJointDestroyed(b2Joint* joint) {
    uintptr_t owner = joint->GetUserData().pointer;
    joint->GetUserData().pointer = 0;
    if (!owner) return;
    if (owner & kFreezeJointTag) {
        reinterpret_cast<Rigidbody2D*>(owner & ~kFreezeJointTag)->_freezeJoint = nullptr;
        return;
    }
    auto* j = reinterpret_cast<Joint2D*>(owner);
    j->_joint = nullptr;
    // An active joint goes on the waiting list, so it is made again if the body returns.
    if (j->IsActiveAndEnabled()) SetPending(*j, true);
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::SortBodies() {
    // WriteBack relies on parents standing ahead of children. The stable sort keeps bodies of
    // equal depth in their existing order, so the order does not change without a reason. The new
    // positions make the slots stale.
    std::stable_sort(_bodies.begin(), _bodies.end(),
                     [](const Rigidbody2D* a, const Rigidbody2D* b) { return a->_depth < b->_depth; });
    _bodiesUnsorted = false;
    _slotsStale = true;
}

// A body under another one moves when that one's pose is written. Once found nested, a body
// stays listed until it leaves the world: a stale entry only costs a look.
void PhysicsWorld::NoteNesting(Rigidbody2D& rb) {
    if (rb._nested) return;
    for (Transform* t = rb.transform().Parent(); t; t = t->Parent())
        if (Rigidbody2D* above = t->gameObject().GetComponent<Rigidbody2D>(); above && above->_world == this) {
            rb._nested = true;
            _nestedBodies.push_back(&rb);
            return;
        }
}

// Pushes moves and scale changes made by code into the native world. Bodies go before loose
// colliders, and carriers follow once their owners are in place. During a step it returns at once,
// since a locked world takes no changes.
void PhysicsWorld::SyncTransforms() {
    if (_world->IsLocked()) return;
    if (_bodiesUnsorted) SortBodies();
    // A frame in which no code moved any transform (a tank at rest) looks at no body.
    if (Transform::LatestStamp() != _syncedStamp) {
        _scratchBodies.clear();
        // The body's stamp was taken at its last sync or write, so a difference means that code
        // has moved something since.
        for (Rigidbody2D* rb : _bodies)
            if (rb->transform().ChangeStamp() != rb->_stamp) _scratchBodies.push_back(rb);
        for (Rigidbody2D* rb : _scratchBodies)
            if (rb->_body) SyncBody(*rb);
        _scratchColliders.clear();
        for (Collider2D* c : _looseColliders)
            if (c->transform().ChangeStamp() != c->_stamp) _scratchColliders.push_back(c);
        for (Collider2D* c : _scratchColliders)
            if (c->_world == this) SyncLooseCollider(*c);
        _syncedStamp = Transform::LatestStamp();
    }
    for (Collider2D* c : _carriedColliders) {
        b2Body* owner = c->_rigidbody->_body;
        // An equal pose is left alone, which spares the broad phase an update.
        if (!SamePose(*c->_host, FromB2(owner->GetPosition()), owner->GetAngle()))
            c->_host->SetTransform(owner->GetPosition(), owner->GetAngle());
    }
    if (_findNewContacts) {
        // Teleports and filter changes should meet their contacts in the coming step, not one later.
        const_cast<b2ContactManager&>(_world->GetContactManager()).FindNewContacts();
        _findNewContacts = false;
    }
}

// Scale comes first: native bodies have none, so a new scale means new fixtures. A pose within
// tolerance leaves the native body as it is, so that rounding in the transform does not wake a
// sleeper.
void PhysicsWorld::SyncBody(Rigidbody2D& rb) {
    Transform& t = rb.transform();
    Vector3 lossy = t.LossyScale();
    _scratchColliders.clear();
    for (Collider2D* c : rb._colliders)
        if (!c->_loose && (c->_builtScale.x != lossy.x || c->_builtScale.y != lossy.y)) _scratchColliders.push_back(c);
    for (Collider2D* c : _scratchColliders) RebuildCollider(*c, true);
    Vector3 p = t.Position();
    float angle = t.Rotation() * Mathf::Deg2Rad;
    if (!SamePose(*rb._body, p.XY(), angle)) {
        rb._body->SetTransform(b2Vec2(p.x, p.y), angle);
        NoteTeleport(*rb._body);
        rb.ApplyConstraints();
    }
    // Read back from the native body and not from the transform, so that WriteBack's exact
    // comparison finds no difference if the step leaves the body where it is.
    rb._writtenX = rb._body->GetPosition().x;
    rb._writtenY = rb._body->GetPosition().y;
    rb._writtenAngle = rb._body->GetAngle();
    int depth = Depth(t);
    // After a change of parent, the order of parents before children may no longer hold.
    if (depth != rb._depth) {
        rb._depth = depth;
        _bodiesUnsorted = true;
    }
    // It or a parent may have moved under another body.
    NoteNesting(rb);
    rb._stamp = t.ChangeStamp();
}

void PhysicsWorld::SyncLooseCollider(Collider2D& c) {
    Transform& t = c.transform();
    // Stamped even when nothing gets rebuilt, so that a collider carried along by its body is
    // measured once per move.
    c._stamp = t.ChangeStamp();
    if (!c._host) return;
    Vector3 lossy = t.LossyScale();
    bool rescaled = c._builtScale.x != lossy.x || c._builtScale.y != lossy.y;
    if (Rigidbody2D* rb = c._rigidbody) {
        Transform& bt = rb->transform();
        Vector2 rel = Rotate((t.Position() - bt.Position()).XY(), -bt.Rotation());
        float relAngle = t.Rotation() - bt.Rotation();
        // Just the place relative to the body counts: when both move together it stays the same
        // and the fixtures are kept. DeltaAngle makes 359 and -1 degrees equal.
        bool moved = (rel - c._builtPosition).SqrMagnitude() > kPoseTolerance * kPoseTolerance ||
                     std::fabs(Mathf::DeltaAngle(relAngle, c._builtAngle)) > 1e-3f;
        if (rescaled || moved) RebuildCollider(c, true);
        return;
    }
    if (rescaled) {
        RebuildCollider(c, true);
        return;
    }
    Vector3 p = t.Position();
    float angle = t.Rotation() * Mathf::Deg2Rad;
    // Without a body the private host is moved, and its fixtures can stay.
    if (!SamePose(*c._host, p.XY(), angle)) {
        c._host->SetTransform(b2Vec2(p.x, p.y), angle);
        NoteTeleport(*c._host);
    }
}

// Turns requested target poses into velocities for one step, so that bodies travel to their
// targets through the solver and do not jump. The velocities they had are held for FinishMoves to
// put back.
void PhysicsWorld::PrepareMoves(float dt) {
    const b2Vec2 gravity = _world->GetGravity();
    for (Rigidbody2D* rb : _movers) {
        b2Body* body = rb->_body;
        if (!body || !body->IsEnabled()) continue;
        rb->_heldVelocity = FromB2(body->GetLinearVelocity());
        rb->_heldAngularVelocity = body->GetAngularVelocity();
        bool dynamic = body->GetType() == b2_dynamicBody;
        if (rb->_moveTarget) {
            // Distance over time: 1 unit in a 0.02 s step needs 50 units per second. In the step
            // Box2D adds dt times gravity and divides by 1 + dt times damping, and the correction
            // below inverts that: going up against gravity of -9.81 with no damping, the body
            // starts at 50.196 and the step brings it to 50.
            b2Vec2 v = (ToB2(*rb->_moveTarget) - body->GetPosition());
            v *= 1.f / dt;
            if (HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezePositionX)) v.x = 0.f;
            if (HasConstraint(rb->_constraints, RigidbodyConstraints2D::FreezePositionY)) v.y = 0.f;
            // A dynamic body gets gravity and damping in the step; start it so that it ends on target.
            if (dynamic) v = (1.f + dt * body->GetLinearDamping()) * v - (dt * body->GetGravityScale()) * gravity;
            body->SetLinearVelocity(v);
        }
        if (rb->_moveAngle && !rb->FreezeRotation()) {
            float w = (*rb->_moveAngle - body->GetAngle()) / dt;
            // Box2D divides by this factor in the step, so the body still ends at the angle.
            if (dynamic) w *= 1.f + dt * body->GetAngularDamping();
            body->SetAngularVelocity(w);
        }
    }
}

void PhysicsWorld::PrepareSweeps(float dt) {
    // The native list holds flags close together, so a resting pile is passed over without
    // touching its components; the order does not matter, as each body only sets its own flag.
    for (b2Body* body = _world->GetBodyList(); body; body = body->GetNext()) {
        if (!body->IsAwake() || !body->IsEnabled()) continue;
        Rigidbody2D* rb = OwnerOf(*body);
        if (!rb || !rb->_swept) continue;
        // Adds the speed from turning, at distance _reach from the centre, to the travel speed, so
        // a long body that spins on the spot can count as fast.
        float speed = body->GetLinearVelocity().Length() + std::fabs(body->GetAngularVelocity()) * rb->_reach;
        // A body that covers more than half its thickness in a step could pass through another, so
        // it becomes a bullet, which Box2D also sweeps against dynamic bodies. With dt 0.02 and
        // thickness 0.5, the limit is 12.5 units per second.
        bool fast = speed * dt > 0.5f * rb->_thickness;
        if (body->IsBullet() != fast) body->SetBullet(fast);
    }
}

// Gives moved bodies back the velocity they had before PrepareMoves, so the borrowed one does not
// carry them past the target. Requests are cleared for disabled bodies too, so a target lasts for
// one step.
void PhysicsWorld::FinishMoves() {
    for (Rigidbody2D* rb : _movers) {
        if (b2Body* body = rb->_body; body && body->IsEnabled()) {
            if (rb->_moveTarget) body->SetLinearVelocity(ToB2(rb->_heldVelocity));
            if (rb->_moveAngle && !rb->FreezeRotation()) body->SetAngularVelocity(rb->_heldAngularVelocity);
        }
        rb->_moveTarget.reset();
        rb->_moveAngle.reset();
        rb->_moving = false;
    }
    _movers.clear();
}

void PhysicsWorld::WriteBack(float dt) {
    // Still by the native engine's own measure: below its sleep speeds, and not shifted more
    // than those speeds allow in a step (position correction moves bodies without a velocity).
    const float restSpeed = b2_linearSleepTolerance, restTurn = b2_angularSleepTolerance;
    // With Box2D's usual 0.01 m/s and a step of 0.02 s, a body may shift 0.0002 m and still count
    // as resting.
    const float restShift = restSpeed * dt, restShiftAngle = restTurn * dt;
    bool settled = false, wrote = false;
    const uint64_t before = Transform::LatestStamp();
    if (_slotsStale) {
        for (size_t i = 0; i < _bodies.size(); ++i) _bodies[i]->_slot = i;
        _slotsStale = false;
    }
    // Nothing but code moves a body that slept through the step, and code wakes what it moves:
    // only bodies awake now or at the last write need a look, and those nested under another.
    // They are taken in the list's order, parents before children.
    _writeMarks.assign((_bodies.size() + 63) / 64, 0);
    // One bit per body at its place in the list: slot 70 is bit 6 of word 1. A body named by
    // several of the loops below lands on the same bit and is handled once.
    auto mark = [this](const Rigidbody2D& rb) { _writeMarks[rb._slot / 64] |= uint64_t{1} << (rb._slot % 64); };
    for (b2Body* body = _world->GetBodyList(); body; body = body->GetNext())
        if (body->IsAwake() && body->IsEnabled() && body->GetType() != b2_staticBody)
            if (Rigidbody2D* rb = OwnerOf(*body)) mark(*rb);
    for (Rigidbody2D* rb : _awakeAtWrite) mark(*rb);
    for (Rigidbody2D* rb : _nestedBodies) mark(*rb);
    _awakeAtWrite.clear();
    for (size_t word = 0; word < _writeMarks.size(); ++word) {
        // Takes the set bits from the lowest up; bits & (bits - 1) clears the one just handled.
        for (uint64_t bits = _writeMarks[word]; bits; bits &= bits - 1) {
            Rigidbody2D* rb = _bodies[word * 64 + static_cast<size_t>(std::countr_zero(bits))];
            b2Body* body = rb->_body;
            const bool awake = body->IsAwake();
            // A body that fell asleep in this step gets past this test through its flag, so its
            // last shift still reaches the transform.
            if (!body->IsEnabled() || body->GetType() == b2_staticBody || (!awake && !rb->_awakeAtWrite)) {
                // A body under one written this step was moved with it, not by code.
                if (rb->_depth > 0) rb->_stamp = rb->transform().ChangeStamp();
                // The list was cleared above and has to agree with the flag again.
                if (rb->_awakeAtWrite) _awakeAtWrite.push_back(rb);
                continue;
            }
            rb->_awakeAtWrite = awake;
            if (awake) _awakeAtWrite.push_back(rb);
            const b2Vec2& p = body->GetPosition();
            const float angle = body->GetAngle();
            const float dx = p.x - rb->_writtenX, dy = p.y - rb->_writtenY, da = angle - rb->_writtenAngle;
            if (!awake) {
                rb->_restTime = 0.f;
            } else if (body->GetLinearVelocity().LengthSquared() <= restSpeed * restSpeed &&
                       body->GetAngularVelocity() * body->GetAngularVelocity() <= restTurn * restTurn &&
                       dx * dx + dy * dy <= restShift * restShift && std::fabs(da) <= restShiftAngle) {
                // Resting time adds up towards Box2D's time to sleep, usually half a second, or
                // about 25 steps of 0.02 s.
                rb->_restTime += dt;
                settled = settled || rb->_restTime >= b2_timeToSleep;
            } else {
                rb->_restTime = 0.f;
            }
            // Compared exactly: a body that did not move at all leaves its transform, and so the
            // global stamp, untouched.
            if (dx != 0.f || dy != 0.f || da != 0.f) {
                rb->_writtenX = p.x;
                rb->_writtenY = p.y;
                rb->_writtenAngle = angle;
                rb->transform().SetPose({p.x, p.y}, angle * Mathf::Rad2Deg);
                wrote = true;
            }
            // What this step wrote is not a move by code.
            rb->_stamp = rb->transform().ChangeStamp();
        }
    }
    // Colliders on children of bodies moved with what was written.
    if (wrote)
        for (Collider2D* c : _looseColliders)
            if (c->_rigidbody) c->_stamp = c->transform().ChangeStamp();
    // Only the native step ran since the sync, so what changed since is what was written here.
    if (_syncedStamp == before) _syncedStamp = Transform::LatestStamp();
    // The search costs a walk over the island; a few steps' delay in falling asleep costs nothing.
    if (settled && ++_settleTick % 5 == 0) SettleRestingIslands();
}

// The native engine wakes both bodies of a contact that starts or stops touching and restarts
// their sleep clocks. In a settled pile, neighbours resting exactly at touching distance flip in
// and out of contact every few steps although nothing moves, and as the pile is one island, it
// never sleeps. So the world keeps its own clock per body, which only motion and code restart,
// and puts an island to sleep once every body in it has been still as long as the native engine
// asks; a real touch from something moving still wakes it as before.
void PhysicsWorld::SettleRestingIslands() {
    if (!_world->GetAllowSleeping()) return;
    // A new mark makes those of earlier calls out of date at once, with no pass to reset them.
    ++_settleMark;
    _settleForeign.clear();
    // Marks a body as it is pushed, so one reached through several contacts goes on the stack
    // once. Bodies without a component have no mark of their own and are looked up in a list.
    auto visit = [&](b2Body* b) {
        if (b->GetType() == b2_staticBody) return;
        if (Rigidbody2D* rb = OwnerOf(*b)) {
            if (rb->_settleMark == _settleMark) return;
            rb->_settleMark = _settleMark;
        } else {
            if (std::find(_settleForeign.begin(), _settleForeign.end(), b) != _settleForeign.end()) return;
            _settleForeign.push_back(b);
        }
        _settleStack.push_back(b);
    };
    for (Rigidbody2D* seed : _bodies) {
        b2Body* start = seed->_body;
        // A seed must be awake and have rested long enough; an island with no such body has
        // nothing to put to sleep.
        if (seed->_settleMark == _settleMark || seed->_restTime < b2_timeToSleep || !start->IsAwake() ||
            !start->IsEnabled() || start->GetType() == b2_staticBody)
            continue;
        // The island as the native engine builds it: touching solid contacts and joints, not
        // across static bodies. The whole island is walked so that no other seed walks it again.
        _settleStack.clear();
        _settleIsland.clear();
        bool still = true;
        visit(start);
        while (!_settleStack.empty()) {
            b2Body* b = _settleStack.back();
            _settleStack.pop_back();
            _settleIsland.push_back(b);
            Rigidbody2D* rb = OwnerOf(*b);
            // One body that moved lately, may not sleep or has no rest clock keeps the whole
            // island awake. A body already asleep counts as still, whatever its clock says.
            if (!rb || !b->IsSleepingAllowed() || (b->IsAwake() && rb->_restTime < b2_timeToSleep)) still = false;
            for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
                b2Contact* contact = e->contact;
                if (!contact->IsEnabled() || !contact->IsTouching()) continue;
                if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) continue;
                visit(e->other);
            }
            for (b2JointEdge* e = b->GetJointList(); e; e = e->next)
                if (e->other->IsEnabled()) visit(e->other);
        }
        // SetAwake(false) also zeroes the velocities, so small leftovers do not come back on
        // waking.
        if (still)
            for (b2Body* b : _settleIsland) b->SetAwake(false);
    }
}

// One step, in an order that matters. Code's moves go in before velocities are borrowed, and joint
// changes asked for during the step wait until the world is unlocked. FinishMoves precedes
// WriteBack so that the rest test sees a body's own velocity and not the borrowed one.
// ResolveLimbo follows the step in which rebuilt colliders could touch again. A dt of 0 is turned
// away because PrepareMoves divides by it.
void PhysicsWorld::Simulate(float dt) {
    if (dt <= 0.f || _world->IsLocked()) return;
    RetryPendingJoints();
    SyncTransforms();
    PrepareMoves(dt);
    PrepareSweeps(dt);
    for (Collider2D* c : _carriedColliders) {
        b2Body* owner = c->_rigidbody->_body;
        // With its owner's velocities the carrier moves along during the step and does not trail
        // one step behind; the next sync removes what drift is left.
        c->_host->SetLinearVelocity(owner->GetLinearVelocity());
        c->_host->SetAngularVelocity(owner->GetAngularVelocity());
    }
    _world->Step(dt, _velocityIterations, _positionIterations);
    if (!_deferredJoints.empty()) {
        // Moved out first, so that the loop does not walk a list RefreshJoint can add to.
        std::vector<Joint2D*> deferred = std::move(_deferredJoints);
        _deferredJoints.clear();
        for (Joint2D* j : deferred) RefreshJoint(*j);
    }
    FinishMoves();
    WriteBack(dt);
    ResolveLimbo();
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// The exact test after the box query, by the distance between the shapes. Touching counts as
// overlap, since the limit is about 1.2e-6. A shape with several children is tested child by
// child, and the first hit is enough.
bool ShapesOverlap(const b2Shape& a, const b2Transform& xfA, const b2Fixture& fixture) {
    const b2Shape& b = *fixture.GetShape();
    const b2Transform& xfB = fixture.GetBody()->GetTransform();
    for (int child = 0; child < b.GetChildCount(); ++child) {
        b2DistanceInput input;
        input.proxyA.Set(&a, 0);
        input.proxyB.Set(&b, child);
        // Polygons carry a thin skin; the test is against the outline itself.
        if (a.GetType() == b2Shape::e_polygon) input.proxyA.m_radius = 0.f;
        if (b.GetType() == b2Shape::e_polygon) input.proxyB.m_radius = 0.f;
        input.transformA = xfA;
        input.transformB = xfB;
        input.useRadii = true;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);
        if (output.distance < 10.f * b2_epsilon) return true;
    }
    return false;
}

// Gathers fixtures by their broad-phase boxes. Those are a little larger than the shapes, so some
// of what is found does not really overlap.
struct Collect : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
    }
};

}  // namespace

// Shared by the public queries. The sync lets them see what code has moved since the last step;
// during a step it does nothing, and the query sees the native state as it is.
std::vector<Collider2D*> PhysicsWorld::Overlap(const b2Shape& shape, const b2Transform& xf, uint32_t layerMask) {
    SyncTransforms();
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    Collect collect;
    _world->QueryAABB(&collect, box);
    std::vector<Collider2D*> out;
    for (b2Fixture* f : collect.found) {
        auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        if (!c || !LayerMask::Contains(layerMask, c->gameObject().Layer())) continue;
        if (c->_isTrigger && !_queriesHitTriggers) continue;
        // A collider with several fixtures is reported once. The search is for earlier hits, so a
        // piece that missed does not rule out the next one.
        if (std::find(out.begin(), out.end(), c) != out.end()) continue;
        if (ShapesOverlap(shape, xf, *f)) out.push_back(c);
    }
    // The order in which the broad phase finds fixtures depends on its history; sorting by id
    // makes the result repeatable.
    std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) { return a->Id() < b->Id(); });
    return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vector2 center, float radius, uint32_t layerMask) {
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    circle.m_radius = std::max(std::fabs(radius), 0.f);
    // The centre is already in world space, so the transform stays the identity.
    b2Transform xf;
    xf.SetIdentity();
    return Overlap(circle, xf, layerMask);
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angle, uint32_t layerMask) {
    b2PolygonShape box;
    // Box2D takes half sizes: (2, 4) becomes 1 by 2. Signs are dropped, and a flat box is given
    // the smallest half extent, since a polygon needs some area.
    box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, kMinHalfExtent), std::max(std::fabs(size.y) * 0.5f, kMinHalfExtent),
                 ToB2(center), angle * Mathf::Deg2Rad);
    b2Transform xf;
    xf.SetIdentity();
    return Overlap(box, xf, layerMask);
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, uint32_t layerMask) {
    b2CircleShape dot;
    dot.m_p = ToB2(point);
    // With no radius the circle is a point, which hits shapes that contain it or that it touches.
    dot.m_radius = 0.f;
    b2Transform xf;
    xf.SetIdentity();
    return Overlap(dot, xf, layerMask);
}

}  // namespace Engine
