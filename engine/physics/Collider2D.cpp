/*
 * Keeps a collider's settings in step with its physics fixtures and answers geometry questions
 * about it. Enabling registers it with the PhysicsWorld, and from then on a changed outline or
 * trigger flag rebuilds the fixtures, while friction and bounciness are written into the existing
 * ones. Bounds and OverlapPoint build fresh shapes from the transform, so they also work on an
 * unregistered collider; the touching queries need a registered one.
 */
#include "physics/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Application.h"
#include "core/GameObject.h"
#include "physics/PhysicsNative.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"

namespace Engine {

using namespace PhysicsNative;

namespace {
// Ids only tell colliders apart and order them by creation, which a count for the process does
// across runs as well.
uint32_t NextColliderId() {
    static uint32_t counter = 0;
    return ++counter;
}

// The shapes in world space at the transform's pose now.
std::vector<ColliderShape2D> WorldShapes(const Collider2D& c) {
    const Transform& t = c.transform();
    Vector3 lossy = t.LossyScale();
    std::vector<ColliderShape2D> shapes;
    c.BuildShapes({lossy.x, lossy.y}, shapes);
    Vector2 origin = t.Position().XY();
    float rotation = t.Rotation();
    // Scale is already applied, so only the turn and then the move remain. A centre at (2, 0)
    // under a counter-clockwise quarter turn with origin (5, 5) goes to (0, 2) and ends at (5, 7).
    for (ColliderShape2D& s : shapes) {
        s.center = origin + Rotate(s.center, rotation);
        for (Vector2& p : s.points) p = origin + Rotate(p, rotation);
    }
    return shapes;
}
}  // namespace

Collider2D::Collider2D() : _id(NextColliderId()) {}

// Covers a collider destroyed while still registered, so the world keeps no pointer to it.
Collider2D::~Collider2D() {
    if (_world) _world->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
    auto& world = Application::Current().GetService<PhysicsWorld>();
    if (!_world) world.AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (_world) _world->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
    if (_world) _world->RemoveCollider(*this);
}

// Before the collider has a host body there is nothing to rebuild; the new value is simply stored
// for when the shapes are built.
void Collider2D::ShapeChanged() {
    if (_world && _host) _world->RebuildCollider(*this, true);
}

void Collider2D::SetOffset(Vector2 offset) {
    if (offset == _offset) return;
    _offset = offset;
    ShapeChanged();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    // A solid contact and a trigger overlap are different things: exits and enters are reported.
    if (_world) _world->RebuildCollider(*this, false);
}

void Collider2D::SetFriction(float friction) {
    _friction = std::max(0.f, friction);
    for (b2Fixture* f : _fixtures) f->SetFriction(_friction);
    if (!_host) return;
    // Box2D stores the mixed friction in each contact when the contact begins, so existing
    // contacts must be told to mix it again. The list holds the contacts of the whole body, and
    // resetting those of its other colliders just recomputes their value.
    for (b2ContactEdge* e = _host->GetContactList(); e; e = e->next) e->contact->ResetFriction();
}

void Collider2D::SetBounciness(float bounciness) {
    _bounciness = std::max(0.f, bounciness);
    for (b2Fixture* f : _fixtures) f->SetRestitution(_bounciness);
    if (!_host) return;
    for (b2ContactEdge* e = _host->GetContactList(); e; e = e->next) e->contact->ResetRestitution();
}

bool Collider2D::IsSimulating() const { return _host && !_fixtures.empty() && _host->IsEnabled(); }

Bounds2D Collider2D::Bounds() const {
    float inf = std::numeric_limits<float>::infinity();
    // Starts inside out so the first shape sets both corners. If no shape adds anything, lo stays
    // above hi and the result is an empty box at the transform's position.
    Vector2 lo{inf, inf}, hi{-inf, -inf};
    for (const ColliderShape2D& s : WorldShapes(*this)) {
        if (s.circle) {
            float r = std::fabs(s.radius);
            lo = {std::min(lo.x, s.center.x - r), std::min(lo.y, s.center.y - r)};
            hi = {std::max(hi.x, s.center.x + r), std::max(hi.y, s.center.y + r)};
        }
        for (Vector2 p : s.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    }
    if (lo.x > hi.x) return {transform().Position().XY(), {}};
    // Centre and half size: corners (1, 2) and (3, 6) give centre (2, 4) and extents (1, 2).
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    for (const ColliderShape2D& s : WorldShapes(*this)) {
        if (s.circle) {
            if ((point - s.center).SqrMagnitude() <= s.radius * s.radius) return true;
            continue;
        }
        // Convex pieces in either winding: inside when the point is on one side of every edge.
        bool left = true, right = true;
        for (size_t i = 0; i < s.points.size(); ++i) {
            Vector2 a = s.points[i], b = s.points[(i + 1) % s.points.size()];
            // The sign tells which side of the edge the point lies on, and zero means on its line,
            // so points on the border count as inside.
            float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
            left = left && cross >= 0.f;
            right = right && cross <= 0.f;
        }
        // A piece without edges would leave both flags true, hence the check for three corners.
        if (s.points.size() >= 3 && (left || right)) return true;
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return _world && &other != this && _world->PairTouching(*this, other);
}

bool Collider2D::IsTouchingLayers(uint32_t layerMask) const {
    if (!_host) return false;
    for (b2ContactEdge* e = _host->GetContactList(); e; e = e->next) {
        b2Contact* contact = e->contact;
        // Box2D also lists pairs whose bounding boxes merely overlap.
        if (!contact->IsTouching()) continue;
        auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
        // The body's list includes contacts of its other colliders; those give null here and are
        // passed over.
        const Collider2D* other = a == this ? b : (b == this ? a : nullptr);
        if (other && LayerMask::Contains(layerMask, other->gameObject().Layer())) return true;
    }
    return false;
}

}  // namespace Engine
