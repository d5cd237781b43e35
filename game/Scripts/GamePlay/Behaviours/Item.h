#pragma once
#include <cstdint>
#include <string>

#include "Scripts/GamePlay/Behaviours/ItemType.h"
#include "Scripts/GamePlay/Character/IItemCollectable.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "render/ParticleSystem.h"
#include "serialization/RecordRef.h"

namespace Engine {
class Collider2D;
class Rigidbody2D;
}  // namespace Engine
namespace Gameplay::Controllers {
class ItemController;
}

namespace Gameplay::Behaviours {

// A loose physical object of the item area. The pool owns the instances; whoever takes one places
// it, activates it and has the container inject it. It goes back to the pool by deactivating
// itself: after it was collected, after a merge, or (an effector) after it ran in the hole.
class Item : public Engine::Component, public Engine::IInjectable, public Character::IItemCollectable {
public:
    // What the player runs when it collects the item; unset for items without an action.
    Engine::RecordRef<SO::ItemAction> ItemAction;
    // Played when the item is born from a merge.
    Engine::Handle<Engine::ParticleSystem> hitParticle;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Controllers::ItemController& itemController);

    virtual Behaviours::ItemType ItemType() const { return _itemType; }
    virtual bool IsMergableItem() const { return _isMergableItem; }
    virtual void SetIsMergableItem(bool value) { _isMergableItem = value; }

    // The creation step: the item's own body and collider, at rest.
    void Awake() override;
    // The enable step, at every activation (also each reuse from the pool).
    void OnEnable() override;
    // A deactivated item is never held: the next user of the instance starts with it loose.
    void OnDisable() override;

    // The touch of the player: the collider goes off at once (so an item is collected once), the
    // item punches, flies to just above playerPosition while it shrinks away, and is back in the
    // pool 0.5 s after the touch, whole again (scale 1, dynamic body) for its next use.
    void OnCollectedByPlayer(Engine::Vector3 playerPosition) override;
    SO::ItemAction* CollectedItemAction() const override { return ItemAction.Get(); }

    // Held by a tentacle bone.
    bool IsCollected() const { return _isCollected; }
    void SetIsCollected(bool value) { _isCollected = value; }
    // Lets go of a hold: the fixed joint (if any) off and IsCollected cleared.
    void ReleaseHold();
    void SetLinearVelocity(Engine::Vector2 velocity);
    void SetAngularVelocity(float angularVelocity);

    // How often the instance has been activated: a pooled item handed out again counts anew, so
    // a holder can tell a later use from the one it listed.
    uint64_t Activations() const { return _activations; }

    Engine::Rigidbody2D* Body() const { return _body; }
    Engine::Collider2D* Collider() const { return _collider; }
    // The level's merge queue; throws when it is gone.
    Controllers::ItemController* GetItemController();


    template <class V>
    void VisitFields(V& v) {
        v("ItemAction", ItemAction);
        v("hitParticle", hitParticle);
    }

protected:
    void SetItemType(Behaviours::ItemType type) { _itemType = type; }

    Engine::Handle<Controllers::ItemController> _itemController;

private:
    Behaviours::ItemType _itemType = Behaviours::ItemType::none;
    bool _isMergableItem = false;
    bool _isCollected = false;
    uint64_t _activations = 0;
    Engine::Rigidbody2D* _body = nullptr;
    Engine::Collider2D* _collider = nullptr;
};

}  // namespace Gameplay::Behaviours
