/*
 * Turns contacts between equal items into merge requests and plays an item's part in a merge.
 * Contacts fill a per-instance list that IsTouching answers from; the controller receives the pair
 * and decides what follows. MergingStart sets the merging flag, which stays set through Merged
 * until the next activation or a call to SetIsMerging clears it.
 */
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

#include <algorithm>

#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/Utils/NumberFormat.h"
#include "core/GameObject.h"
#include "physics/Collider2D.h"
#include "physics/Rigidbody2D.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

namespace {

// The body's object is looked at first, so a collider on a child object still leads to the item
// beside the rigidbody. Null means the contact was with something that does not merge.
MergableItem* OtherItem(const Engine::Collision2D& collision) {
    if (collision.rigidbody) return collision.rigidbody->gameObject().GetComponent<MergableItem>();
    if (collision.collider) return collision.collider->gameObject().GetComponent<MergableItem>();
    return nullptr;
}

}  // namespace

void MergableItem::SetItemLevel(int level) {
    itemLevel = level;
    RefreshLabel();
}

void MergableItem::RefreshLabel() {
    if (Engine::TextRenderer* label = levelText.Get()) label->text = Utils::NumberFormat::ToString(itemLevel + 1);
}

void MergableItem::Awake() {
    Item::Awake();
    SetIsMergableItem(true);
}

void MergableItem::OnEnable() {
    Item::OnEnable();
    RefreshLabel();
    _isMerging = false;
    // Contacts left from the previous use would make IsTouching report pairs that are no longer
    // together.
    _mergableItems.clear();
}

void MergableItem::OnCollisionEnter2D(const Engine::Collision2D& collision) {
    MergableItem* other = OtherItem(collision);
    if (!other || other == this) return;
    // Kind and level are compared at the moment of contact only: two level 2 knives pass, a level
    // 2 and a level 3 knife do not.
    if (other->ItemType() != ItemType() || other->itemLevel != itemLevel) return;
    // Listed before the request, so the controller already finds the pair touching. Repeated
    // enters add repeated entries, and each exit takes one away.
    _mergableItems.push_back(other);
    if (Controllers::ItemController* controller = GetItemController()) controller->MergeItem(this, other);
}

void MergableItem::OnCollisionExit2D(const Engine::Collision2D& collision) {
    MergableItem* other = OtherItem(collision);
    if (!other) return;
    // Kind and level are not checked here, since the level may have changed since the contact
    // began; an item that was never listed is simply not found.
    auto at = std::find(_mergableItems.begin(), _mergableItems.end(), other);
    if (at != _mergableItems.end()) _mergableItems.erase(at);
}

Engine::Task<> MergableItem::MergingStart(MergableItem* otherMergeItem, Engine::Vector2 targetPosition) {
    (void)otherMergeItem;
    _isMerging = true;
    // A half that a tentacle still holds would drag the bone along on its way to the midpoint.
    ReleaseHold();
    if (Engine::Collider2D* collider = Collider()) collider->SetEnabled(false);
    Engine::Tween move = Engine::Tween::Move(transform(), {targetPosition.x, targetPosition.y, 0.f}, 0.1f)
                             .SetUpdate(Engine::TweenUpdate::Physics);
    co_await move;
}

void MergableItem::Merged() { gameObject().SetActive(false); }

void MergableItem::NewMergedItem() {
    SetLinearVelocity({0.f, 0.f});
    SetAngularVelocity(0.f);
    // The instance may still carry the tweens of its previous life.
    Engine::Tween::KillAll(transform());
    // The punch waits for the growth to end because both tweens drive the same scale.
    Engine::Tween::Scale(transform(), Engine::Vector3{1.f, 1.f, 1.f}, 0.2f).OwnedBy(*this).OnComplete([this] {
        Engine::Tween::PunchScale(transform(), {0.2f, 0.2f, 0.f}, 0.5f, 10, 1.f);
    });
    if (Engine::ParticleSystem* particle = hitParticle.Get()) particle->Play();
}

bool MergableItem::IsTouching(const MergableItem* otherMergeItem) const {
    return std::find(_mergableItems.begin(), _mergableItems.end(), otherMergeItem) != _mergableItems.end();
}

// Only lists the contact on this side; no merge is requested from here.
void MergableItem::MergeOutsource(MergableItem* otherMergeItem) {
    if (!IsTouching(otherMergeItem)) _mergableItems.push_back(otherMergeItem);
}

}  // namespace Gameplay::Behaviours
