#pragma once
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Object.h"
#include "physics/Collision2D.h"

namespace Engine {
class HingeJoint2D;
class Rigidbody2D;
}  // namespace Engine
namespace Gameplay::Behaviours {
class Item;
}

namespace Gameplay::Controllers::Collectors {

// One bone of a tentacle arm: a body on a hinge with a collider. While collecting, every loose
// item it touches is welded to it where it touched (the item's own fixed joint); a drop lets go of
// all of them at once.
//
// Contacts arrive after the physics step that found them, so every weld is made between steps and
// holds from the next one on. An item that leaves the hold on its own (merged, collected,
// deactivated) has already let go of its weld; the bone forgets it at the drop without touching a
// later use of the same pooled instance.
class TentacleBone : public Engine::Component, public Engine::ICollisionHandler2D {
public:
    void Awake() override;
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;

    // Hinge angle limits of (-angle, +angle) degrees.
    void SetLimit(float angle);
    // Stopped and turned to -90 degrees; free to turn when status, rotation frozen otherwise.
    void SetPysics(bool status);
    // Physics layer 11 (working) when status, 13 (parked) otherwise; the collider stays on.
    void SetCollider(bool status);
    void CollectItem() { _canCollect = true; }
    void DropItems();

    bool CanCollect() const { return _canCollect; }
    // The items the bone holds now, in the order it stuck them.
    std::vector<Behaviours::Item*> CollectedItems() const;
    // Looked up on first use: a bone of an arm that starts switched off has not woken yet.
    Engine::Rigidbody2D* Body();
    Engine::HingeJoint2D* Joint();

    template <class V>
    void VisitFields(V&) {}

private:
    struct Held {
        Engine::Handle<Behaviours::Item> item;
        uint64_t activation = 0;
    };
    bool StillHeld(const Held& held) const;

    std::vector<Held> _collectedItems;
    Engine::Rigidbody2D* _rb = nullptr;
    Engine::HingeJoint2D* _joint = nullptr;
    bool _canCollect = false;
};

}  // namespace Gameplay::Controllers::Collectors
