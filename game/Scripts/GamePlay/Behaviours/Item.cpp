/*
 * Manages the physical state of a pooled item: Awake finds body and collider, enabling makes them
 * live again, and collection freezes the item and animates it into the player before switching it
 * off. Disabling and collecting both go through ReleaseHold, which disables the item's joint and
 * clears the collected flag. A missing body or collider is skipped.
 */
#include "Scripts/GamePlay/Behaviours/Item.h"

#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "physics/Collider2D.h"
#include "physics/FixedJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(Item, "Item");

void Item::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(resolver.Resolve<Controllers::ItemController>());
}

void Item::InjectDependency(Controllers::ItemController& itemController) { _itemController = &itemController; }

Controllers::ItemController* Item::GetItemController() { return &*_itemController; }

void Item::Awake() {
    _body = gameObject().GetComponent<Engine::Rigidbody2D>();
    _collider = gameObject().GetComponent<Engine::Collider2D>();
    SetLinearVelocity({0.f, 0.f});
    SetAngularVelocity(0.f);
}

// Undoes what the last use left behind: collection switches the collider off and makes the body
// kinematic, and a reused item has to fall and collide again.
void Item::OnEnable() {
    ++_activations;
    if (_collider) _collider->SetEnabled(true);
    if (_body) {
        _body->SetBodyType(Engine::RigidbodyType2D::Dynamic);
        _body->SetConstraints(Engine::RigidbodyConstraints2D::None);
        _body->SetCollisionDetection(Engine::CollisionDetectionMode2D::Continuous);
    }
}

void Item::OnDisable() { ReleaseHold(); }

void Item::ReleaseHold() {
    if (auto* joint = gameObject().GetComponent<Engine::FixedJoint2D>()) joint->SetEnabled(false);
    _isCollected = false;
}

void Item::SetLinearVelocity(Engine::Vector2 velocity) {
    if (_body) _body->SetVelocity(velocity);
}

void Item::SetAngularVelocity(float angularVelocity) {
    if (_body) _body->SetAngularVelocity(angularVelocity);
}

void Item::OnCollectedByPlayer(Engine::Vector3 playerPosition) {
    ReleaseHold();
    if (_collider) _collider->SetEnabled(false);
    // A kinematic body keeps moving at its velocity, so both velocities are cleared before the
    // switch.
    SetAngularVelocity(0.f);
    SetLinearVelocity({0.f, 0.f});
    if (_body) _body->SetBodyType(Engine::RigidbodyType2D::Kinematic);
    // A merge's grow or wobble still running would fight the collection's own scale tweens.
    Engine::Tween::KillAll(transform());
    // The punch takes 0.3 seconds and the shrink 0.2, so the item is gone after about 0.5; the
    // move takes 0.1 and arrives while the shrink still runs.
    Engine::Tween::PunchScale(transform(), {0.5f, 0.5f, 0.f}, 0.3f, 10, 1.f).OwnedBy(*this).OnComplete([this, playerPosition] {
        Engine::Tween::Move(transform(), playerPosition + Engine::Vector3{0.f, 0.2f, 0.f}, 0.1f);
        Engine::Tween::Scale(transform(), Engine::Vector3{0.f, 0.f, 0.f}, 0.2f).OwnedBy(*this).OnComplete([this] {
            gameObject().SetActive(false);
            // Restored once the object is off, so it doesn't flash at full size; OnEnable doesn't
            // reset the scale, and the next use would otherwise start at 0.
            transform().SetLocalScale({1.f, 1.f, 1.f});
            if (_body) _body->SetBodyType(Engine::RigidbodyType2D::Dynamic);
        });
    });
}

}  // namespace Gameplay::Behaviours
