/*
 * Trigger events fill two lists that feed Execute, a coroutine that suspends between its steps, so
 * frames, new catches and trigger events can come in the middle of it. Two counters keep this in
 * order: _executions makes trigger events leave the lists alone while effectors run, and _closings
 * tells a finishing run whether CloseCap was called since it started. MergeAllItem works apart
 * from the lists: it finds pairs with a physics query and passes them to ItemController.
 */
#include "Scripts/GamePlay/Controllers/HoleController.h"

#include <algorithm>
#include <exception>

#include <SDL_scancode.h>

#include "Scripts/GamePlay/Behaviours/EffectorItem.h"
#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "physics/Collider2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(HoleController, "HoleController");

namespace {

// Looks on the collider's own object first, then on the object of its rigidbody, so a collider on
// a child object still leads to the component on the body.
template <class T>
T* FindOn(Engine::Collider2D& collider) {
    if (T* found = collider.gameObject().GetComponent<T>()) return found;
    if (Engine::Rigidbody2D* body = collider.AttachedRigidbody()) return body->gameObject().GetComponent<T>();
    return nullptr;
}

Engine::Collider2D* ColliderOf(const Engine::Handle<Engine::HingeJoint2D>& joint) {
    Engine::HingeJoint2D* j = joint.Get();
    return j ? j->gameObject().GetComponent<Engine::Collider2D>() : nullptr;
}

}  // namespace

void HoleController::Inject(Engine::IObjectResolver& resolver) {
    _itemController = &resolver.Resolve<ItemController>();
    _itemHolder = &resolver.Resolve<SO::ItemHolder>();
}

void HoleController::Awake() {
    _leftCollider = ColliderOf(leftJoint);
    _rightCollider = ColliderOf(rightJoint);
    // Comes after the lookups because it switches both flap colliders on; the hole starts closed.
    CloseCap();
}

void HoleController::Update() {
    Engine::Keyboard& keyboard = Engine::Application::Current().GetKeyboard();
    // Space starts a run without closing the cap first, and nothing waits for its end.
    if (keyboard.Present() && keyboard.WasReleasedThisFrame(SDL_SCANCODE_SPACE)) Execute().Forget();
}

void HoleController::CloseCap() {
    // Counted even if the cap is closed already, since a run in progress compares this number and
    // not _open.
    ++_closings;
    _open = false;
    if (_rightCollider) _rightCollider->SetEnabled(true);
    if (_leftCollider) _leftCollider->SetEnabled(true);
    // The flaps mirror each other: with a jointSpeed of 100 the left motor gets -100 and the right
    // 100, and OpenCap swaps the signs.
    if (Engine::HingeJoint2D* left = leftJoint.Get()) left->SetMotor({-jointSpeed, maxJointTorque});
    if (Engine::HingeJoint2D* right = rightJoint.Get()) right->SetMotor({jointSpeed, maxJointTorque});
    ENGINE_TRACE("hole", {{"step", "close"}});
}

void HoleController::OpenCap() {
    _open = true;
    if (Engine::HingeJoint2D* left = leftJoint.Get()) left->SetMotor({jointSpeed, maxJointTorque});
    if (Engine::HingeJoint2D* right = rightJoint.Get()) right->SetMotor({-jointSpeed, maxJointTorque});
    // With the colliders off, the flaps cannot hold up the load while they are still swinging.
    if (_rightCollider) _rightCollider->SetEnabled(false);
    if (_leftCollider) _leftCollider->SetEnabled(false);
    ENGINE_TRACE("hole", {{"step", "open"}});
}

void HoleController::Reset() {
    _effectableItems.clear();
    _effectorItems.clear();
}

std::vector<Behaviours::EffectorItem*> HoleController::EffectorItems() const {
    std::vector<Behaviours::EffectorItem*> out;
    for (const ListedEffector& listed : _effectorItems)
        if (Behaviours::EffectorItem* e = listed.effector.Get()) out.push_back(e);
    return out;
}

void HoleController::OnTriggerEnter2D(Engine::Collider2D& other) {
    // Execute hands out the item list and walks the effector list across waits, so neither may
    // change through triggers during a run.
    if (IsExecution()) return;
    if (auto* effector = FindOn<Behaviours::EffectorItem>(other)) {
        for (const ListedEffector& listed : _effectorItems)
            if (listed.effector.Get() == effector && listed.activation == effector->Activations()) return;
        _effectorItems.push_back({effector, effector->Activations()});
        effector->PlaceHole(spawnPoint ? &spawnPoint->transform() : nullptr);
        // An effector is not looked up as an item as well.
        return;
    }
    if (auto* item = FindOn<Behaviours::IEffectable>(other)) _effectableItems.push_back(item);
}

void HoleController::OnTriggerExit2D(Engine::Collider2D& other) {
    if (IsExecution()) return;
    auto* item = FindOn<Behaviours::IEffectable>(other);
    if (!item) return;
    // Takes out one entry for one exit. Effectors stay listed when they leave the trigger; Execute
    // decides at their turn whether they still count.
    auto it = std::find(_effectableItems.begin(), _effectableItems.end(), item);
    if (it != _effectableItems.end()) _effectableItems.erase(it);
}

Engine::Task<> HoleController::Execute() {
    // Taken before the wait, so a catch during the 1.5 s counts as newer: 3 here and 4 at the end
    // keeps the flaps closed.
    const uint64_t closing = _closings;
    co_await Engine::Delay(1.5);
    // Raised only after the wait, which leaves the load time to fall in and be listed. It is a
    // count because runs can overlap, and one ending must not unlock the lists for another.
    ++_executions;
    ENGINE_TRACE("hole", {{"step", "run"}, {"items", _effectableItems.size()}, {"effectors", _effectorItems.size()}});
    std::vector<Behaviours::EffectorItem*> ran;
    for (size_t i = 0; i < _effectorItems.size(); ++i) {
        // Copied and reached by index, because another run may empty the list while this one is
        // suspended.
        const ListedEffector listed = _effectorItems[i];
        Behaviours::EffectorItem* effector = listed.effector.Get();
        if (!effector || !effector->gameObject().ActiveInHierarchy() || effector->Activations() != listed.activation)
            continue;
        ran.push_back(effector);
        const Engine::Vector3 at = spawnPoint ? spawnPoint->transform().Position() : transform().Position();
        ENGINE_TRACE("hole", {{"step", "effector"}, {"object", effector->gameObject().Name()}});
        // Caught here so that the steps below still run: if the error left the coroutine,
        // _executions would stay raised and the triggers would remain ignored.
        try {
            auto run = effector->Execute(_effectableItems, at);
            co_await run;
        } catch (const std::exception& e) {
            Engine::Log::Error("HoleController: the effector " + effector->gameObject().Name() + " failed: " + e.what());
        }
        co_await Engine::Delay(0.05);
    }
    // Two effectors that finish at once make a run of 1.5 + 2 × 0.05 + 0.2 = 1.8 s.
    co_await Engine::Delay(0.2);
    --_executions;
    ++_runsDone;
    if (_closings != closing) {
        // A newer catch has closed the flaps: its own run opens them, with everything in the hole.
        std::erase_if(_effectorItems, [&ran](const ListedEffector& listed) {
            // Only the effectors that ran are taken off, so the next run does not repeat them; the
            // items stay listed for it.
            return std::find(ran.begin(), ran.end(), listed.effector.Get()) != ran.end();
        });
        ENGINE_TRACE("hole", {{"step", "kept closed"}});
        co_return;
    }
    OpenCap();
    // Exit events of the load falling out then find no entry, which OnTriggerExit2D accepts.
    Reset();
}

Engine::Task<> HoleController::MergeAllItem() {
    Engine::PolygonCollider2D* outline = mainCollider.Get();
    if (!outline) co_return;
    const Engine::Bounds2D bounds = outline->Bounds();
    auto& world = Engine::PhysicsWorld::Current();
    std::vector<Engine::Handle<Behaviours::MergableItem>> candidates;
    // Searches the upright box around the outline, not its exact shape.
    for (Engine::Collider2D* collider : world.OverlapBoxAll(bounds.center, bounds.Size(), 0.f, targetLayer)) {
        auto* item = FindOn<Behaviours::MergableItem>(*collider);
        if (item && !_itemHolder->IsLevelMax(item->ItemType(), item->ItemLevel())) candidates.push_back(item);
    }
    for (size_t a = 0; a < candidates.size(); ++a) {
        Behaviours::MergableItem* first = candidates[a].Get();
        if (!first) continue;
        // Starting after a tests each pair once. The same item can appear twice if two of its
        // colliders were found, hence the second == first test.
        for (size_t b = a + 1; b < candidates.size(); ++b) {
            Behaviours::MergableItem* second = candidates[b].Get();
            if (!second || second == first || second->ItemType() != first->ItemType() ||
                second->ItemLevel() != first->ItemLevel())
                continue;
            first->MergeOutsource(second);
            _itemController->MergeItem(first, second);
            co_await Engine::Delay(0.1);
            // After a pair is queued the candidates may be out of date, so a new pass searches
            // again; the recursion ends with a pass that finds no equal pair.
            co_await MergeAllItem();
            co_return;
        }
    }
}

}  // namespace Gameplay::Controllers
