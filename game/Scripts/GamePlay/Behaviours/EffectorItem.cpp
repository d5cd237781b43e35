/*
 * Supplies what the effectors share: the mergeable mark set at Awake, the label text and the
 * closing step of a run. Overrides of Execute do their copying first and call this one last,
 * because it switches the item off.
 */
#include "Scripts/GamePlay/Behaviours/EffectorItem.h"

#include "core/GameObject.h"
#include "physics/Rigidbody2D.h"

namespace Gameplay::Behaviours {

void EffectorItem::Awake() {
    MergableItem::Awake();
    SetIsMergableItem(true);
}

Engine::Task<> EffectorItem::Execute(std::vector<IEffectable*>& effectableItems, Engine::Vector3 spawnPosition) {
    (void)effectableItems;
    (void)spawnPosition;
    gameObject().SetActive(false);
    return Engine::Task<>::Completed();
}

void EffectorItem::PlaceHole(Engine::Transform* spawnPoint) {
    (void)spawnPoint;
    if (Engine::Rigidbody2D* body = Body()) body->SetCollisionDetection(Engine::CollisionDetectionMode2D::Discrete);
}

void EffectorItem::WriteLabel(const std::string& label) {
    if (Engine::TextRenderer* renderer = text.Get()) renderer->text = label;
}

}  // namespace Gameplay::Behaviours
