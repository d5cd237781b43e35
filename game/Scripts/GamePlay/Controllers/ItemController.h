#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "Scripts/GamePlay/Behaviours/ItemType.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "serialization/RecordRef.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Game::Reusable {
class ObjectPool;
}
namespace Gameplay::Behaviours {
class IEffectable;
class MergableItem;
}  // namespace Gameplay::Behaviours

namespace Gameplay::Controllers {

class InputController;

// The merge queue of the level, with the copy operation of the effectors and the push a touch
// gives the items under the finger.
//
// Admitted merges run strictly one at a time, at least one physics step apart, each checking
// again that its pair can still merge. A merge that fails (no template for the next level, no
// instance from the pool, an exception) is logged and dropped: the queue goes on with the next
// one and never stops merging for the rest of the level.
class ItemController : public Engine::Component, public Engine::IInjectable {
public:
    // Layers whose colliders the touch push affects.
    uint32_t itemLayerMask = 0;
    // The item template catalogue (the scope's one when not authored).
    Engine::RecordRef<SO::ItemHolder> itemHolder;
    float _forceRadius = 0.01f;
    float _force = 0.05f;

    void Inject(Engine::IObjectResolver& resolver) override;
    // The touch-start handler goes on the level's input here and comes off at destruction.
    void Awake() override;
    void OnDestroy() override;
    void InjectDependency(Engine::IObjectResolver& objectResolver, Game::Reusable::ObjectPool& objectPool,
                          SO::ItemHolder& catalogue, InputController& inputController);

    // A request from one side of a new contact between two equal items (or the hole's sweep).
    void MergeItem(Behaviours::MergableItem* mergeItem, Behaviours::MergableItem* otherMergeItem);
    // One copy of the item's kind and level at spawnPoint (with a little diagonal scatter),
    // delivered as the pool has it; returns at once.
    void CloneItem(Behaviours::IEffectable* crr, Engine::Vector3 spawnPoint);
    // The touch-start handler: pushes the items under the finger outwards.
    void OnTouchStart(Engine::Vector2 screenPosition);
    Engine::Task<> AddForceAt(Engine::Vector3 transformPosition, Engine::Vector2 center);

    Engine::Task<> ExecuteTasks();
    Engine::Task<> MergeItemTask(Engine::Handle<Behaviours::MergableItem> mergeItem,
                                 Engine::Handle<Behaviours::MergableItem> otherMergeItem);
    void SetMergable(bool mergeable);
    Engine::Task<> CreateTest(Engine::TemplateRef healthItem, Engine::Vector3 pos);

    // What tests and the run report read.
    size_t PendingMergeCount() const { return scheduledTasks.size(); }
    bool IsRunnerActive() const { return _executeTaskStatus == Engine::TaskStatus::Pending; }
    int MergesDone() const { return _mergesDone; }
    int MergesFailed() const { return _mergesFailed; }
    SO::ItemHolder* Catalogue() const;


    template <class V>
    void VisitFields(V& v) {
        v("itemLayerMask", itemLayerMask);
        v("itemHolder", itemHolder);
        v("_forceRadius", _forceRadius);
        v("_force", _force);
    }

private:
    void StartRunner();
    Engine::Task<> CloneItemTask(Behaviours::ItemType itemType, int itemLevel, Engine::Vector3 spawnPoint);

    Engine::IObjectResolver* _objectResolver = nullptr;
    Engine::Handle<InputController> _inputController;
    Engine::Subscription _touchStartSubscription;
    Engine::Handle<Game::Reusable::ObjectPool> _objectPool;
    SO::ItemHolder* _resolvedHolder = nullptr;
    std::deque<std::function<Engine::Task<>()>> scheduledTasks;
    bool _canMerge = true;
    Engine::TaskStatus _executeTaskStatus = Engine::TaskStatus::Succeeded;
    int _mergesDone = 0;
    int _mergesFailed = 0;
};

}  // namespace Gameplay::Controllers
