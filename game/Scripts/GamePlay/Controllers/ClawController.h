#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "Scripts/GamePlay/Controllers/Collectors/ClawData.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleData.h"
#include "bus/Subscription.h"
#include "core/Component.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Gameplay::Models {
class PlayerRuntimeData;
}
namespace Gameplay::UI::InGameView {
class ICooldownView;
class ISwipeView;
}  // namespace Gameplay::UI::InGameView
namespace Gameplay::Controllers::Collectors {
class ClawBase;
class Claw;
class Tentacle;
}  // namespace Gameplay::Controllers::Collectors

namespace Gameplay::Controllers {

class HoleController;
class InputController;

// Owns the two grabbing tools: parks both at the start of a level and brings in the claw, makes
// the current tool follow the touch target each physics step, and on an accepted finger lift runs
// the catch cycle (hole closed, catch, cooldown, back down, pending upgrade) with the input locked
// from the lift to its end. Tool changes wait for whatever cycle runs.
//
// A catch step that fails for another reason than the scene's teardown is logged and ends the
// cycle with the lock released, so the next lift works.
class ClawController : public Engine::Component, public Engine::IInjectable {
public:
    Collectors::ClawData clawData;
    Collectors::TentacleData tentacleData;

    ClawController();
    ~ClawController() override;

    void Inject(Engine::IObjectResolver& resolver) override;
    // The HUD's panel and hint (either may be missing: the level plays without them).
    void InjectViews(UI::InGameView::ICooldownView* cooldownView, UI::InGameView::ISwipeView* swipeView);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    Engine::Task<> ChangeClaw(ClawType clawType);
    void OnTouchEnd();
    void OnClawSizeChanged();
    void OnTentacleCountChanged();
    void OnMovementChanged(bool isMoving);

    // The layout faults of the scene (each names the field); logged as errors when the level loads.
    std::vector<std::string> CheckLayout() const;

    // What tests and the run report read.
    Collectors::ClawBase* CurrentClaw() const { return _currentClaw; }
    Collectors::Claw* GetClaw() const { return _claw.get(); }
    Collectors::Tentacle* GetTentacle() const { return _tentacle.get(); }
    bool IsCatching() const { return _isCatching; }
    bool FollowsTarget() const { return _followTarget; }
    bool CoolDownDone() const { return _coolDownTaskStatus == Engine::TaskStatus::Succeeded; }
    int CatchesDone() const { return _catchesDone; }


    template <class V>
    void VisitFields(V& v) {
        v("clawData", clawData);
        v("tentacleData", tentacleData);
    }

private:
    Engine::Task<> StartUp();
    Engine::Task<> CathClaw();
    Engine::Task<> CatchSteps();
    Engine::Task<> HandleCoolDown(Engine::CancellationToken cancellationToken);
    void MoveByTouch();
    void EndCycle();
    void SetCurrent(Collectors::ClawBase* tool);
    void ShowSwipe();
    void HideSwipe();

    Engine::Handle<InputController> _inputController;
    Engine::Handle<HoleController> _holeController;
    UI::InGameView::ICooldownView* _cooldownView = nullptr;
    UI::InGameView::ISwipeView* _swipeView = nullptr;
    Models::PlayerRuntimeData* _runtimeData = nullptr;
    Engine::Subscription _movementSubscription;
    bool _isPlayerMoving = false;
    std::unique_ptr<Collectors::Claw> _claw;
    std::unique_ptr<Collectors::Tentacle> _tentacle;
    Collectors::ClawBase* _currentClaw = nullptr;
    bool _isCatching = false;
    bool _startUpBegun = false;
    bool _startUpDone = false;
    Engine::TaskStatus _coolDownTaskStatus = Engine::TaskStatus::Pending;
    bool _followTarget = true;
    int _catchesDone = 0;
    Engine::Subscription _touchEndSubscription;
    Engine::Subscription _clawSizeSubscription;
    Engine::Subscription _tentacleCountSubscription;
    Engine::CancellationTokenSource _destroySource;
};

}  // namespace Gameplay::Controllers
