#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "physics/Collision2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/PolygonCollider2D.h"
#include "tasks/Task.h"

namespace Engine {
class Collider2D;
}
namespace Gameplay::Behaviours {
class EffectorItem;
class IEffectable;
}  // namespace Gameplay::Behaviours
namespace Gameplay::SO {
class ItemHolder;
}

namespace Gameplay::Controllers {

class ItemController;

// The hole the tools drop their load into: two flaps on motorised hinges and a trigger area that
// lists the items inside (which effectors copy) and the effectors that entered. Execute waits
// 1.5 s, runs the listed effectors one after another in entry order, then opens the flaps and
// empties both lists.
//
// An effector is listed once however often it enters, and is skipped if it has been deactivated
// since it entered (a pooled instance handed out again is a new use). A failing effector is
// logged and the run goes on. A run that ends after a newer catch has closed the flaps again
// leaves them closed (and the lists to that catch's run), so no load falls out unrun.
class HoleController : public Engine::Component, public Engine::IInjectable, public Engine::ITriggerHandler2D {
public:
    Engine::Handle<Engine::GameObject> spawnPoint;
    float jointSpeed = 0.f;
    float maxJointTorque = 0.f;
    Engine::Handle<Engine::HingeJoint2D> leftJoint;
    Engine::Handle<Engine::HingeJoint2D> rightJoint;
    Engine::Handle<Engine::PolygonCollider2D> mainCollider;
    uint32_t targetLayer = 0;

    void Inject(Engine::IObjectResolver& resolver) override;
    void Awake() override;
    void Update() override;

    void CloseCap();
    void OpenCap();
    void PrepareForExecution() { CloseCap(); }
    void Reset();
    Engine::Task<> Execute();
    // Hands equal pairs inside the hole to the merge queue, one pass at a time.
    Engine::Task<> MergeAllItem();

    void OnTriggerEnter2D(Engine::Collider2D& other) override;
    void OnTriggerExit2D(Engine::Collider2D& other) override;

    // What tests and the trace read.
    const std::vector<Behaviours::IEffectable*>& EffectableItems() const { return _effectableItems; }
    std::vector<Behaviours::EffectorItem*> EffectorItems() const;
    bool IsExecution() const { return _executions > 0; }
    bool IsOpen() const { return _open; }
    int RunsDone() const { return _runsDone; }


    template <class V>
    void VisitFields(V& v) {
        v("spawnPoint", spawnPoint);
        v("jointSpeed", jointSpeed);
        v("maxJointTorque", maxJointTorque);
        v("leftJoint", leftJoint);
        v("rightJoint", rightJoint);
        v("mainCollider", mainCollider);
        v("targetLayer", targetLayer);
    }

private:
    struct ListedEffector {
        Engine::Handle<Behaviours::EffectorItem> effector;
        uint64_t activation = 0;
    };

    Engine::Handle<ItemController> _itemController;
    SO::ItemHolder* _itemHolder = nullptr;
    Engine::Collider2D* _leftCollider = nullptr;
    Engine::Collider2D* _rightCollider = nullptr;
    std::vector<Behaviours::IEffectable*> _effectableItems;
    std::vector<ListedEffector> _effectorItems;
    int _executions = 0;
    uint64_t _closings = 0;
    bool _open = false;
    int _runsDone = 0;
};

}  // namespace Gameplay::Controllers
