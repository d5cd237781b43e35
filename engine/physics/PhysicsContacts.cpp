// The contact side of the world: filtering, the begin/end buffer and its dispatch.
#include <algorithm>
#include <exception>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "physics/Collider2D.h"
#include "physics/Collision2D.h"
#include "physics/PhysicsNative.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"

namespace Engine {

using namespace PhysicsNative;

namespace {

// Null for a fixture whose user data was left empty; the callers below skip such fixtures.
Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// What a collider moves with: its body, or itself when it has none. Colliders with equal keys do
// not collide, even where one of them sits on a separate carrier body.
const void* BodyKey(const Collider2D& c) {
    return c.AttachedRigidbody() ? static_cast<const void*>(c.AttachedRigidbody()) : static_cast<const void*>(&c);
}

// The type the game sees. A trigger on a static body rides a dynamic carrier, so the native type
// would mislead here.
RigidbodyType2D LogicalType(const Collider2D& c) {
    return c.AttachedRigidbody() ? c.AttachedRigidbody()->BodyType() : RigidbodyType2D::Static;
}

// One joint with collision off is enough to keep the pair apart. Walking a's list suffices, as
// Box2D lists a joint on both bodies it ties.
bool JointKeepsApart(b2Body* a, b2Body* b) {
    for (b2JointEdge* e = a->GetJointList(); e; e = e->next)
        if (e->other == b && !e->joint->GetCollideConnected()) return true;
    return false;
}

}  // namespace

// The ids are ordered first, so the key is the same whichever collider comes as fixture A: ids 7
// and 3 put 3 in the high half and 7 in the low one. Keys stay distinct while ids fit in 32 bits.
uint64_t PhysicsWorld::PairKey(const Collider2D& a, const Collider2D& b) {
    uint64_t lo = std::min(a.Id(), b.Id()), hi = std::max(a.Id(), b.Id());
    return (lo << 32) | hi;
}

// A pair in limbo lost its contacts to a rebuild but had no exit reported, so it still counts as
// touching.
bool PhysicsWorld::PairTouching(const Collider2D& a, const Collider2D& b) const {
    const Pair* pair = _pairs.Find(PairKey(a, b));
    return pair && (pair->count > 0 || pair->limbo);
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) const {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return false;
    if (BodyKey(*a) == BodyKey(*b)) return false;
    if ((_layerMatrix[a->gameObject().Layer()] & LayerMask::Of(b->gameObject().Layer())) == 0) return false;
    // Box2D drops pairs without a dynamic body, but a trigger's native body is dynamic even where
    // its collider counts as static. The logical types bring that rule back for two static
    // colliders.
    if (fa->IsSensor() || fb->IsSensor()) {
        if (LogicalType(*a) == RigidbodyType2D::Static && LogicalType(*b) == RigidbodyType2D::Static) return false;
        // Carriers are separate native bodies, so the native joint check does not see them.
        if ((a->_carried || b->_carried) && a->_rigidbody && b->_rigidbody &&
            JointKeepsApart(a->_rigidbody->_body, b->_rigidbody->_body))
            return false;
    }
    return true;
}

// Counts native contacts per collider pair, as a collider may have several fixtures: a box
// touching three pieces of one polygon makes three contacts, and the first alone becomes an enter
// event. Box2D calls this inside the step, so the event is stored for DispatchContacts and no
// handler runs here.
void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    Pair& pair = _pairs.FindOrAdd(PairKey(*a, *b));
    if (pair.count++ > 0) return;
    if (pair.limbo) {
        // Back after a rebuild: to the handlers it never ended.
        pair.limbo = false;
        return;
    }
    pair.a = a;
    pair.b = b;
    pair.trigger = fa->IsSensor() || fb->IsSensor();
    ContactEvent event;
    event.kind = pair.trigger ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter;
    event.a = a;
    event.b = b;
    event.serial = ++_serial;
    if (!pair.trigger) {
        // The manifold belongs to the contact and may change or go before dispatch, so what
        // handlers need is copied now.
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        event.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        event.normal = FromB2(world.normal);
        for (int i = 0; i < event.pointCount; ++i) {
            event.points[i] = FromB2(world.points[i]);
            event.separations[i] = world.separations[i];
        }
        // Without a manifold point, the velocities are compared at B's centre of mass.
        b2Vec2 at = event.pointCount > 0 ? world.points[0] : fb->GetBody()->GetWorldCenter();
        event.relativeVelocity = FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                                        fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
    }
    _events.push_back(event);
}

// Reports the exit when the pair's last native contact ends. Box2D also calls this while fixtures
// are being destroyed, so exits can be added outside a step.
void PhysicsWorld::EndContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    uint64_t key = PairKey(*a, *b);
    Pair* pair = _pairs.Find(key);
    if (!pair || pair->count == 0) return;
    if (--pair->count > 0) return;
    // During a rebuild the pair is parked instead: the new fixtures may touch again in the next
    // step, and ResolveLimbo ends the pair if they do not.
    if (_keepContacts > 0) {
        if (!pair->limbo) {
            pair->limbo = true;
            _limbo.push_back(key);
        }
        return;
    }
    PushExit(*pair, *a, *b);
    _pairs.Erase(key);
}

void PhysicsWorld::PushExit(const Pair& pair, Collider2D& a, Collider2D& b) {
    ContactEvent event;
    event.kind = pair.trigger ? ContactEvent::TriggerExit : ContactEvent::CollisionExit;
    event.a = &a;
    event.b = &b;
    event.serial = ++_serial;
    _events.push_back(event);
}

// Runs after the step, when rebuilt fixtures have had their chance to touch again. A pair back in
// contact has a cleared flag and is passed over; a key listed twice finds no pair the second time.
void PhysicsWorld::ResolveLimbo() {
    if (_limbo.empty()) return;
    // Both lists keep their room, so a step with rebuilt colliders allocates nothing for them.
    _limboScratch.clear();
    _limboScratch.swap(_limbo);
    for (uint64_t key : _limboScratch) {
        Pair* pair = _pairs.Find(key);
        if (!pair || !pair->limbo || pair->count > 0) continue;
        PushExit(*pair, *pair->a, *pair->b);
        _pairs.Erase(key);
    }
}

// Called as a collider leaves the world, while the pair's pointers still hold. The keys stay in
// the list, and ResolveLimbo skips them because their pairs are gone.
void PhysicsWorld::DropLimboOf(Collider2D& collider) {
    for (uint64_t key : _limbo) {
        Pair* pair = _pairs.Find(key);
        if (!pair || !pair->limbo) continue;
        if (pair->a != &collider && pair->b != &collider) continue;
        PushExit(*pair, *pair->a, *pair->b);
        _pairs.Erase(key);
    }
}

void PhysicsWorld::DispatchContacts() {
    // A dispatch asked for by a handler returns at once; the outer loop reaches its events.
    if (_dispatching) return;
    _dispatching = true;
    // Handlers may add events (a disabled collider reports its exits at once); they join the end.
    for (size_t i = 0; i < _events.size(); ++i) {
        // A copy, because a handler may grow the list and so move its storage.
        ContactEvent event = _events[i];
        Collider2D* a = event.a.Get();
        Collider2D* b = event.b.Get();
        if (!a || !b) continue;
        Deliver(event, *a, *b, true);
        // The first delivery may have destroyed either collider, so both are looked up again.
        a = event.a.Get();
        b = event.b.Get();
        if (!a || !b) continue;
        Deliver(event, *b, *a, false);
    }
    _events.clear();
    _dispatching = false;
}

// A cross cast per component and event was most of a busy pile's delivery; the answer is the class's.
uint8_t PhysicsWorld::HandlerKinds(const Component& component) {
    // Keyed by the exact class, so the casts run once per class. Bit 1 marks trigger handlers and
    // bit 2 collision handlers; a class with both gives 3.
    auto [it, added] = _handlerKinds.try_emplace(&typeid(component), uint8_t{0});
    if (added)
        it->second = static_cast<uint8_t>((dynamic_cast<const ITriggerHandler2D*>(&component) ? 1 : 0) |
                                          (dynamic_cast<const ICollisionHandler2D*>(&component) ? 2 : 0));
    return it->second;
}

// Calls the handlers on the collider's own object, then those on its body's object if that is
// another one. A handler may destroy or disable what is involved, so handles are checked before
// each call: a collider that goes ends the delivery, an object that goes ends its own handlers.
void PhysicsWorld::Deliver(const ContactEvent& event, Collider2D& self, Collider2D& other, bool selfIsA) {
    // A collider that came (back) into the world after the contact was found never hears of it.
    if (event.serial <= self._liveSince) return;
    const bool trigger = event.kind == ContactEvent::TriggerEnter || event.kind == ContactEvent::TriggerExit;
    const bool enter = event.kind == ContactEvent::TriggerEnter || event.kind == ContactEvent::CollisionEnter;
    Handle<Collider2D> selfHandle(&self), otherHandle(&other);

    Collision2D collision;
    if (!trigger) {
        collision.collider = &other;
        collision.ownCollider = &self;
        collision.rigidbody = other._rigidbody;
        collision.ownRigidbody = self._rigidbody;
        // The stored normal points from A to B, and the velocity is B's relative to A. After the
        // flip, either side gets a normal pointing from the other collider to itself and the
        // other's velocity relative to its own.
        collision.normal = selfIsA ? -event.normal : event.normal;
        collision.relativeVelocity = selfIsA ? event.relativeVelocity : -event.relativeVelocity;
        collision.contactCount = event.pointCount;
        for (int i = 0; i < event.pointCount; ++i) collision.contacts[i] = {event.points[i], event.separations[i]};
    }

    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (self._rigidbody && &self._rigidbody->gameObject() != targets[0]) targets[1] = &self._rigidbody->gameObject();
    // Kept between events so that delivery allocates nothing; dispatch never nests.
    std::vector<Handle<Component>>& handlers = _handlerScratch;
    for (GameObject* target : targets) {
        if (!target || !target->ActiveInHierarchy()) continue;
        Handle<GameObject> targetHandle(target);
        handlers.clear();
        // Handlers are collected before they are called, because one may add or remove components
        // of this object.
        for (const auto& c : target->Components()) {
            if (!c->IsActiveAndEnabled() || !c->IsAwake()) continue;
            if (HandlerKinds(*c) & (trigger ? 1 : 2)) handlers.emplace_back(c.get());
        }
        for (const auto& h : handlers) {
            Component* component = h.Get();
            if (!component || !component->IsActiveAndEnabled()) continue;
            if (!targetHandle || !target->ActiveInHierarchy()) break;
            if (!selfHandle || !otherHandle || event.serial <= self._liveSince) return;
            const char* name = trigger ? (enter ? "OnTriggerEnter2D" : "OnTriggerExit2D")
                                       : (enter ? "OnCollisionEnter2D" : "OnCollisionExit2D");
            Application::OwnerScope owner(_app, *component);
            // A handler's exception is logged and the next handler still runs; escaping, it would
            // leave _dispatching set and stop later dispatches.
            try {
                if (trigger) {
                    auto* t = dynamic_cast<ITriggerHandler2D*>(component);
                    enter ? t->OnTriggerEnter2D(other) : t->OnTriggerExit2D(other);
                } else {
                    auto* t = dynamic_cast<ICollisionHandler2D*>(component);
                    enter ? t->OnCollisionEnter2D(collision) : t->OnCollisionExit2D(collision);
                }
            } catch (const std::exception& e) {
                Log::Error(component->TypeName() + "." + name + " on \"" + target->Name() + "\": " + e.what());
            } catch (...) {
                Log::Error(component->TypeName() + "." + name + " on \"" + target->Name() + "\": unknown exception");
            }
        }
    }
}

GameObject& Collision2D::gameObject() const { return collider->gameObject(); }

}  // namespace Engine
