/*
 * Queues merges and runs them one at a time, copies items for effects and pushes items away from a
 * touch. MergeItem adds an entry to scheduledTasks, and a single runner, ExecuteTasks, works
 * through the queue from the front. _executeTaskStatus tells whether that runner is idle, and
 * _canMerge decides whether a new one may start. Merged items and copies both come from the object
 * pool through the template that the catalogue gives for a kind and level.
 */
#include "Scripts/GamePlay/Controllers/ItemController.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "physics/Collider2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"
#include "render/Camera.h"
#include "tasks/Awaitables.h"
#include "tasks/WhenAll.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(ItemController, "ItemController");

namespace {

std::string Describe(Behaviours::ItemType type, int level) {
    return "kind " + std::to_string(static_cast<int>(type)) + " level " + std::to_string(level);
}

}  // namespace

void ItemController::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(resolver, resolver.Resolve<Game::Reusable::ObjectPool>(), resolver.Resolve<SO::ItemHolder>(),
                     resolver.Resolve<InputController>());
}

void ItemController::Awake() {
    // Injection has to come before this, since the input controller is used here.
    _touchStartSubscription = _inputController->OnTouchStart.Add([this](Engine::Vector2 position) { OnTouchStart(position); });
}

void ItemController::OnDestroy() {
    // The handler holds this component's address, so it must be gone before the component is.
    _touchStartSubscription.Dispose();
}

void ItemController::InjectDependency(Engine::IObjectResolver& objectResolver, Game::Reusable::ObjectPool& objectPool,
                                      SO::ItemHolder& catalogue, InputController& inputController) {
    _objectResolver = &objectResolver;
    _objectPool = &objectPool;
    _resolvedHolder = &catalogue;
    _inputController = &inputController;
}

// The catalogue set on the component wins over the injected one. It is chosen at each call, so the
// injected one takes over if the handle no longer leads anywhere.
SO::ItemHolder* ItemController::Catalogue() const {
    if (SO::ItemHolder* authored = itemHolder.Get()) return authored;
    return _resolvedHolder;
}

void ItemController::MergeItem(Behaviours::MergableItem* mergeItem, Behaviours::MergableItem* otherMergeItem) {
    if (!mergeItem || !otherMergeItem) return;
    SO::ItemHolder* catalogue = Catalogue();
    // Kind and level are read from the first item only; the caller has to pair equal items.
    if (!catalogue || catalogue->IsLevelMax(mergeItem->ItemType(), mergeItem->ItemLevel())) return;
    // Handles, because the entry may wait behind other merges while either item goes away.
    Engine::Handle<Behaviours::MergableItem> a(mergeItem), b(otherMergeItem);
    scheduledTasks.push_back([this, a, b] { return MergeItemTask(a, b); });
    // With a runner at work the entry just waits its turn; with merging switched off it waits for
    // SetMergable(true).
    if (_canMerge && _executeTaskStatus == Engine::TaskStatus::Succeeded) StartRunner();
}

void ItemController::StartRunner() {
    Engine::Task<> runner = ExecuteTasks();
    // Any status but Succeeded marks the runner as busy, which stops MergeItem and SetMergable
    // from starting a second one.
    _executeTaskStatus = runner.Status();
    runner.Forget();
}

Engine::Task<> ItemController::ExecuteTasks() {
    while (!scheduledTasks.empty()) {
        // Copied out, so the call does not depend on the queue's element while the merge is
        // suspended.
        std::function<Engine::Task<>()> entry = scheduledTasks.front();
        try {
            Engine::Task<> merge = entry();
            co_await merge;
        } catch (const std::exception& e) {
            ++_mergesFailed;
            Engine::Log::Error(std::string("ItemController: a merge failed and was dropped: ") + e.what());
        }
        // Removed after success and failure alike; a failed entry left at the front would be tried
        // again without end.
        scheduledTasks.pop_front();
        // Each entry costs at least one physics step, even one that found nothing to merge.
        co_await Engine::PhysicsStep();
    }
    // Marks the runner idle, so the next MergeItem starts a new one.
    _executeTaskStatus = Engine::TaskStatus::Succeeded;
}

Engine::Task<> ItemController::MergeItemTask(Engine::Handle<Behaviours::MergableItem> mergeItem,
                                             Engine::Handle<Behaviours::MergableItem> otherMergeItem) {
    Behaviours::MergableItem* a = mergeItem.Get();
    Behaviours::MergableItem* b = otherMergeItem.Get();
    // Everything is checked again here because the pair may have changed since it was queued. A
    // pair that no longer fits is dropped without an error.
    if (!a || !a->IsActiveAndEnabled()) co_return;
    if (!b || !b->IsActiveAndEnabled()) co_return;
    if (a->IsMerging() || b->IsMerging()) co_return;
    // Items that have drifted apart do not merge; they need a new request.
    if (!a->IsTouching(b)) co_return;

    const Behaviours::ItemType type = a->ItemType();
    const int nextLevel = a->ItemLevel() + 1;
    SO::ItemHolder* catalogue = Catalogue();
    // Looked up before the halves go, so a gap in the catalogue costs no item.
    const Engine::TemplateRef* found = catalogue ? catalogue->GetItemPrefab(type, nextLevel) : nullptr;
    if (!found) throw std::runtime_error("the catalogue has no template for " + Describe(type, nextLevel));
    // Copied, so the waits below do not rely on a pointer into the catalogue.
    const Engine::TemplateRef next = *found;
    Game::Reusable::ObjectPool& pool = *_objectPool;

    const Engine::Vector3 pa = a->transform().Position();
    const Engine::Vector3 pb = b->transform().Position();
    // The halves meet halfway: from (1, 2) and (3, 4) the target is (2, 3).
    const Engine::Vector2 target{(pa.x + pb.x) / 2.f, (pa.y + pb.y) / 2.f};
    // Both approaches are created before the wait, so the halves move together, and neither is
    // finished off until both have arrived.
    Engine::Task<> approachA = a->MergingStart(b, target);
    Engine::Task<> approachB = b->MergingStart(a, target);
    co_await Engine::WhenAll(approachA, approachB);

    a->Merged();
    b->Merged();
    // The halves are pooled scene objects: read what is needed of them before the pool's wait.
    const Engine::Vector3 at = a->transform().Position();

    Engine::GameObject* instance = co_await pool.GetPooledObjectAsync(next);
    if (!instance) throw std::runtime_error("the pool has no instance of " + next.AssetId());
    auto* merged = instance->GetComponent<Behaviours::MergableItem>();
    if (!merged) throw std::runtime_error("the template " + next.AssetId() + " has no mergeable item");
    // Placed and shrunk before being switched on, so a pooled instance does not show up at the
    // place and size of its last use.
    instance->transform().SetPosition({at.x, at.y, 0.f});
    instance->transform().SetLocalScale({0.05f, 0.05f, 0.05f});
    instance->SetActive(true);
    _objectResolver->Inject(*merged);
    merged->NewMergedItem();
    ++_mergesDone;
    ENGINE_TRACE("merge", {{"item", static_cast<int>(type)}, {"level", nextLevel}});
}

void ItemController::CloneItem(Behaviours::IEffectable* crr, Engine::Vector3 spawnPoint) {
    if (!crr) return;
    // Kind and level are passed by value, so the source item may vanish while the copy waits for
    // the pool.
    CloneItemTask(crr->ItemType(), crr->ItemLevel(), spawnPoint).Forget();
}

Engine::Task<> ItemController::CloneItemTask(Behaviours::ItemType itemType, int itemLevel, Engine::Vector3 spawnPoint) {
    SO::ItemHolder* catalogue = Catalogue();
    const Engine::TemplateRef* found = catalogue ? catalogue->GetItemPrefab(itemType, itemLevel) : nullptr;
    // Unlike a merge, a copy without a template ends quietly.
    if (!found) co_return;
    const Engine::TemplateRef copyOf = *found;
    const float r = Engine::Random::Range(-0.1f, 0.1f);
    Game::Reusable::ObjectPool& pool = *_objectPool;
    Engine::GameObject* instance = co_await pool.GetPooledObjectAsync(copyOf);
    if (!instance) {
        Engine::Log::Warning("ItemController: no copy of " + copyOf.AssetId() + ": the pool has no instance");
        co_return;
    }
    // One random number shifts both axes, so copies spread along a diagonal: r = 0.05 turns (1, 2)
    // into (1.05, 2.05).
    instance->transform().SetPosition(spawnPoint + Engine::Vector3{r, r, 0.f});
    instance->SetActive(true);
    _objectResolver->InjectGameObject(*instance);
    if (auto* body = instance->GetComponent<Engine::Rigidbody2D>()) body->AddImpulse({0.f, -0.05f});
}

void ItemController::OnTouchStart(Engine::Vector2 screenPosition) {
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return;
    const Engine::Vector3 p = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0.f});
    AddForceAt({p.x, p.y, 0.f}, {p.x, p.y}).Forget();
}

Engine::Task<> ItemController::AddForceAt(Engine::Vector3 transformPosition, Engine::Vector2 center) {
    (void)transformPosition;
    auto colliders = Engine::PhysicsWorld::Current().OverlapCircleAll(center, _forceRadius, itemLayerMask);
    for (Engine::Collider2D* collider : colliders) {
        Engine::Rigidbody2D* body = collider->AttachedRigidbody();
        if (!body) continue;
        const Engine::Vector3 d = collider->gameObject().transform().Position() - Engine::Vector3{center.x, center.y, 0.f};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A unit vector away from the touch: an offset of (3, 4) has length 5 and gives (0.6,
        // 0.8). At nearly zero length the direction is zero, which avoids a division by zero and
        // gives no push.
        const Engine::Vector2 dir = length > 0.00001f ? Engine::Vector2{d.x / length, d.y / length} : Engine::Vector2{};
        body->AddImpulseAtPosition(dir * _force, center);
    }
    co_return;
}

void ItemController::SetMergable(bool mergeable) {
    _canMerge = mergeable;
    // Starts on the entries that piled up while merging was off. Switching it off only prevents
    // new runners; one already at work still empties the queue.
    if (_canMerge && _executeTaskStatus == Engine::TaskStatus::Succeeded && !scheduledTasks.empty()) StartRunner();
}

Engine::Task<> ItemController::CreateTest(Engine::TemplateRef healthItem, Engine::Vector3 pos) {
    const float r = Engine::Random::Range(-0.5f, 0.5f);
    Game::Reusable::ObjectPool& pool = *_objectPool;
    Engine::GameObject* instance = co_await pool.GetPooledObjectAsync(healthItem);
    if (!instance) co_return;
    instance->transform().SetPosition({pos.x + r, pos.y + r, 0.f});
    instance->SetActive(true);
    if (auto* item = instance->GetComponent<Behaviours::MergableItem>()) _objectResolver->Inject(*item);
    // The task completes a frame after the item is switched on, not in the same one.
    co_await Engine::NextFrame();
}

}  // namespace Gameplay::Controllers
