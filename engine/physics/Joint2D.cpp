/*
 * Keeps a joint component listed with the physics world and leaves making and destroying the
 * native joint to the world's RefreshJoint. Enabling, disabling and edits that need a new joint
 * lead there, so the component may change while the world is stepping. A disabled joint stays
 * listed; destroying it takes it off.
 */
#include "physics/Joint2D.h"

#include "core/Application.h"
#include "core/GameObject.h"
#include "physics/PhysicsNative.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"

namespace Engine {

using namespace PhysicsNative;

Joint2D::~Joint2D() {
    if (_world) _world->RemoveJoint(*this);
}

void Joint2D::OnEnable() {
    auto& world = Application::Current().GetService<PhysicsWorld>();
    // A connected body set by content arrives through the handle alone.
    if (!_hasConnected && _connected.Get()) _hasConnected = true;
    if (!_world) {
        _world = &world;
        world._joints.push_back(this);
    }
    world.RefreshJoint(*this);
}

void Joint2D::OnDisable() {
    if (_world) _world->RefreshJoint(*this);
}

void Joint2D::OnDestroy() {
    if (_world) _world->RemoveJoint(*this);
}

void Joint2D::Rebuild() {
    if (!_world) return;
    // With no native joint there is nothing to make again; RefreshJoint then just tries to create
    // one.
    _rebuild = _joint != nullptr;
    _world->RefreshJoint(*this);
}

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    // Both parts are compared because a connected body that has gone reads as null too: passing
    // null then still turns a joint waiting for its body into one tied to the world.
    if (_hasConnected == (body != nullptr) && _connected.Get() == body) return;
    _connected = body;
    _hasConnected = body != nullptr;
    Rebuild();
}

void Joint2D::SetEnableCollision(bool enable) {
    if (enable == _enableCollision) return;
    _enableCollision = enable;
    Rebuild();
}

void Joint2D::SetAnchor(Vector2 anchor) {
    if (anchor == _anchor) return;
    _anchor = anchor;
    Rebuild();
}

void Joint2D::SetConnectedAnchor(Vector2 anchor) {
    _connectedAnchor = anchor;
    // While automatic, the next creation overwrites this value, so a rebuild would gain nothing.
    if (!_autoConfigure) Rebuild();
}

void Joint2D::SetAutoConfigureConnectedAnchor(bool automatic) { _autoConfigure = automatic; }

Rigidbody2D* Joint2D::AttachedRigidbody() const { return gameObject().GetComponent<Rigidbody2D>(); }

Vector2 Joint2D::ReactionForce() const {
    if (!_joint) return {};
    float dt = Application::Current().Time().fixedDeltaTime;
    return FromB2(_joint->GetReactionForce(1.f / dt));
}

float Joint2D::ReactionTorque() const {
    if (!_joint) return 0.f;
    float dt = Application::Current().Time().fixedDeltaTime;
    return _joint->GetReactionTorque(1.f / dt);
}

}  // namespace Engine
