/*
 * Catches items with one bone and lets them go again. While _canCollect is set, a collision welds
 * the touched item to the bone's body and records it in _collectedItems together with its
 * activation count. DropItems and CollectedItems later pass each record through StillHeld, so a
 * record whose item has moved on is ignored.
 */
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBone.h"

#include <memory>

#include "Scripts/GamePlay/Behaviours/Item.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "physics/Collider2D.h"
#include "physics/FixedJoint2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Controllers::Collectors {

ENGINE_REGISTER_COMPONENT(TentacleBone, "TentacleBone");

namespace {
constexpr int kWorkingLayer = 11;
constexpr int kParkedLayer = 13;
}  // namespace

void TentacleBone::Awake() {
    Body();
    Joint();
}

Engine::Rigidbody2D* TentacleBone::Body() {
    if (!_rb) _rb = gameObject().GetComponent<Engine::Rigidbody2D>();
    return _rb;
}

Engine::HingeJoint2D* TentacleBone::Joint() {
    if (!_joint) _joint = gameObject().GetComponent<Engine::HingeJoint2D>();
    return _joint;
}

void TentacleBone::SetLimit(float angle) {
    // Joint() also fills _joint, which the next lines use; a bone without a hinge is left as it
    // is.
    if (!Joint()) return;
    _joint->SetLimits({-angle, angle});
    _joint->SetUseLimits(true);
}

void TentacleBone::SetPysics(bool status) {
    if (!Body()) return;
    _rb->SetAngularVelocity(0.f);
    _rb->SetVelocity({0.f, 0.f});
    _rb->SetRotation(-90.f);
    _rb->SetConstraints(status ? Engine::RigidbodyConstraints2D::None : Engine::RigidbodyConstraints2D::FreezeRotation);
}

void TentacleBone::SetCollider(bool status) { gameObject().SetLayer(status ? kWorkingLayer : kParkedLayer); }

void TentacleBone::OnCollisionEnter2D(const Engine::Collision2D& collision) {
    // Reads the cached body, so a bone that has not looked it up yet, in Awake or SetPysics,
    // catches nothing.
    if (!_canCollect || !_rb) return;
    Engine::Rigidbody2D* otherBody = collision.rigidbody;
    if (!otherBody) return;
    Engine::GameObject& other = otherBody->gameObject();
    auto* item = other.GetComponent<Behaviours::Item>();
    // An item touching two bones goes to the first one handled: the second finds it already
    // collected.
    if (!item || item->IsCollected() || !item->IsActiveAndEnabled()) return;
    // Its collider is already off, but a contact found in the step it switched off may still come.
    if (auto* mergable = dynamic_cast<Behaviours::MergableItem*>(item); mergable && mergable->IsMerging()) return;

    // An item caught before may still carry its joint, which is then pointed at this bone instead
    // of adding another.
    auto* weld = other.GetComponent<Engine::FixedJoint2D>();
    if (!weld) {
        // Tied to the bone before it enters the world, so it never holds the item to the ground.
        auto fresh = std::make_unique<Engine::FixedJoint2D>();
        fresh->SetConnectedBody(_rb);
        weld = static_cast<Engine::FixedJoint2D*>(&other.AttachComponent(std::move(fresh)));
    }
    weld->SetConnectedBody(_rb);
    weld->SetAutoConfigureConnectedAnchor(true);
    weld->SetEnableCollision(false);
    // Switched on last, once the body, anchor and collision settings are in place.
    weld->SetEnabled(true);
    _collectedItems.push_back({Engine::Handle<Behaviours::Item>(item), item->Activations()});
    item->SetIsCollected(true);
    item->SetAngularVelocity(0.f);
    item->SetLinearVelocity({0.f, 0.f});
    ENGINE_TRACE("catch", {{"tool", "tentacle"}, {"step", "stick"}, {"bone", gameObject().Name()}});
}

// A record made at activation 4 no longer counts once the item is at 5, even if another bone holds
// it by then.
bool TentacleBone::StillHeld(const Held& held) const {
    Behaviours::Item* item = held.item.Get();
    return item && item->Activations() == held.activation && item->IsCollected();
}

void TentacleBone::DropItems() {
    // Closed before the releases, so the falling items cannot stick again until CollectItem is
    // called.
    _canCollect = false;
    for (const Held& held : _collectedItems) {
        if (!StillHeld(held)) continue;
        Behaviours::Item* item = held.item.Get();
        item->ReleaseHold();
        item->SetAngularVelocity(0.f);
        item->SetLinearVelocity({0.f, 0.f});
    }
    // Stale records go too, so the next catch starts with an empty list.
    _collectedItems.clear();
}

std::vector<Behaviours::Item*> TentacleBone::CollectedItems() const {
    std::vector<Behaviours::Item*> out;
    for (const Held& held : _collectedItems)
        if (StillHeld(held)) out.push_back(held.item.Get());
    return out;
}

}  // namespace Gameplay::Controllers::Collectors
