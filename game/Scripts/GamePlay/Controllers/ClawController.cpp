/*
 * Runs the catching tools: the current one follows the touch in FixedUpdate, and a release sends
 * it through catch, cooldown and reset as one chain of tasks. Inject has to run before Awake,
 * which builds both tools from the injected controllers; StartUp then hides them, applies the
 * stored upgrades and shows the claw. _isCatching is the shared gate: start-up, a catch cycle and
 * a tool change each hold it, and meanwhile following stops, releases are refused and upgrades are
 * put off. A background scroll also blocks following and new catches.
 */
#include "Scripts/GamePlay/Controllers/ClawController.h"

#include <cmath>
#include <exception>

#include "Scripts/GamePlay/Controllers/Collectors/Claw.h"
#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"
#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/UI/InGameView/ICooldownView.h"
#include "Scripts/GamePlay/UI/InGameView/ISwipeView.h"
#include "Scripts/Utils/NumberFormat.h"
#include "bus/MessageInterfaces.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(ClawController, "ClawController");

namespace {

void Trace(const char* step) { ENGINE_TRACE("catch", {{"step", step}}); }

// None and values outside the enum both end at the last return; with no default case, a compiler
// can warn about a kind that is not listed.
const char* KindName(ClawType type) {
    switch (type) {
        case ClawType::Claw: return "Claw";
        case ClawType::Tentacle: return "Tentacle";
        case ClawType::None: break;
    }
    return "None";
}

}  // namespace

// Defined here, where Claw and Tentacle are complete types, as destroying their owning pointers
// requires.
ClawController::ClawController() = default;
ClawController::~ClawController() = default;

void ClawController::Inject(Engine::IObjectResolver& resolver) {
    _inputController = &resolver.Resolve<InputController>();
    _holeController = &resolver.Resolve<HoleController>();
    _runtimeData = &resolver.Resolve<Models::PlayerRuntimeData>();
    // The HUD's views do not exist yet: the level's UI mediator hands them over with InjectViews.
    auto& movement = resolver.Resolve<Engine::ISubscriber<Messages::MovementMessage>>();
    _movementSubscription =
        movement.Subscribe([this](const Messages::MovementMessage& m) { OnMovementChanged(m.IsMoving); });
}

void ClawController::InjectViews(UI::InGameView::ICooldownView* cooldownView, UI::InGameView::ISwipeView* swipeView) {
    _cooldownView = cooldownView;
    _swipeView = swipeView;
}

void ClawController::Awake() {
    _claw = std::make_unique<Collectors::Claw>(clawData, _holeController.Get(), _inputController.Get());
    _tentacle = std::make_unique<Collectors::Tentacle>(tentacleData, _holeController.Get(), _inputController.Get());
    _claw->Awake();
    _tentacle->Awake();
    // The tentacle perk offers no more arms than the scene's tentacle has.
    if (_runtimeData && tentacleData.horizontalMovementData.horizontalRb) _runtimeData->TentacleArms = _tentacle->ArmCount();
    for (const std::string& fault : CheckLayout()) Engine::Log::Error("ClawController: " + fault);
}

// Gives one text per problem and changes nothing; Awake logs them and carries on. A tool is
// checked only if its horizontal body is assigned, so a scene without a tentacle reports nothing
// about it. Without an input controller there is no touch limit to compare with, and the list
// stays empty.
std::vector<std::string> ClawController::CheckLayout() const {
    std::vector<std::string> faults;
    if (!_inputController) return faults;
    const float leftmost = _inputController->touchTargetLitits.x;
    auto check = [&](const Collectors::HorizontalMovementData& data, const std::string& field) {
        Engine::GameObject* drop = data.holeTargetPosition.Get();
        if (!drop) {
            faults.push_back(field + ".holeTargetPosition is not set");
            return;
        }
        const float x = drop->transform().Position().x;
        // With the limit at -2, a drop point at -1.5 is reported and one at -2.5 passes; the small
        // margin keeps rounding from failing a point right on the limit.
        if (x > leftmost + 1e-4f)
            faults.push_back(field + ".holeTargetPosition lies at x " + std::to_string(x) +
                             ", right of the touch limit touchTargetLitits.x " + std::to_string(leftmost) +
                             ": the carry to the hole only moves towards lower x");
    };
    if (clawData.horizontalMovementData.horizontalRb) check(clawData.horizontalMovementData, "clawData.horizontalMovementData");
    if (tentacleData.horizontalMovementData.horizontalRb) {
        check(tentacleData.horizontalMovementData, "tentacleData.horizontalMovementData");
        if (!tentacleData.TentacleBehaviour) faults.push_back("tentacleData.TentacleBehaviour is not set");
        if (tentacleData.TentacleArmsObjects.size() != tentacleData.TentacleArmsModels.size())
            faults.push_back("tentacleData lists " + std::to_string(tentacleData.TentacleArmsObjects.size()) +
                             " arm objects but " + std::to_string(tentacleData.TentacleArmsModels.size()) +
                             " arm models");
    }
    return faults;
}

// These subscriptions last only while the component is enabled. The movement one is made in Inject
// and kept until OnDestroy, so _isPlayerMoving stays current through a disable.
void ClawController::OnEnable() {
    if (_inputController) _touchEndSubscription = _inputController->OnTouchEnd.Add([this] { OnTouchEnd(); });
    if (_runtimeData) {
        _clawSizeSubscription = _runtimeData->OnClawSizeChanged.Add([this] { OnClawSizeChanged(); });
        _tentacleCountSubscription = _runtimeData->OnTentacleCountChanged.Add([this] { OnTentacleCountChanged(); });
    }
}

void ClawController::OnDisable() {
    _touchEndSubscription.Dispose();
    _clawSizeSubscription.Dispose();
    _tentacleCountSubscription.Dispose();
}

void ClawController::OnDestroy() {
    OnDisable();
    _movementSubscription.Dispose();
    // Cancelled before the tools are disposed, so that steps waiting on the token are told to stop
    // before their tool goes.
    if (!_destroySource.IsCancellationRequested()) _destroySource.Cancel();
    if (_claw) _claw->Dispose();
    if (_tentacle) _tentacle->Dispose();
}

void ClawController::Start() { StartUp().Forget(); }

Engine::Task<> ClawController::StartUp() {
    _startUpBegun = true;
    _isCatching = true;
    try {
        _claw->Start();
        _tentacle->Start();
        co_await _claw->Hide();
        co_await _tentacle->Hide();
        if (_runtimeData) {
            // The stored values are handed over first, so the HandleUpgrade calls below have them
            // to work with before the claw is shown.
            _tentacle->Upgraded(_runtimeData->TentacleCount);
            _claw->Upgraded(_runtimeData->ClawSize);
        }
        co_await _tentacle->HandleUpgrade(_destroySource.Token());
        co_await _claw->HandleUpgrade(_destroySource.Token());
        co_await Engine::Delay(0.1);
        co_await _claw->Show();
    } catch (const Engine::OperationCanceled&) {
        throw;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("ClawController: the start-up failed: ") + e.what());
        // The gate stays closed and _startUpDone stays false, so after a failed start-up touches
        // are refused and no tool follows.
        co_return;
    }
    SetCurrent(_claw.get());
    _isCatching = false;
    _startUpDone = true;
    Trace("ready");
    ShowSwipe();
}

// Change the current tool through here: the run data holds its kind as well, and the two would
// drift apart. A null tool leaves the recorded kind as it was.
void ClawController::SetCurrent(Collectors::ClawBase* tool) {
    _currentClaw = tool;
    if (_runtimeData && tool) _runtimeData->CurrentClawType = tool->ClawType();
}

void ClawController::FixedUpdate() {
    if (!_isPlayerMoving && _followTarget && !_isCatching) MoveByTouch();
}

void ClawController::MoveByTouch() {
    if (!_currentClaw || !_inputController) return;
    Engine::Transform* target = _inputController->TouchTarget();
    if (!target) return;
    const Engine::Vector3 p = target->Position();
    _currentClaw->MoveToPosition({p.x, p.y});
}

void ClawController::OnMovementChanged(bool isMoving) { _isPlayerMoving = isMoving; }

void ClawController::OnTouchEnd() {
    if (_isPlayerMoving || _isCatching || !_startUpDone || !_currentClaw) {
        ENGINE_TRACE("catch", {{"step", "refused"},
                               {"why", _isPlayerMoving ? "scroll" : (!_startUpDone ? "start-up" : "busy")}});
        return;
    }
    // Locked before the cycle begins and unlocked in EndCycle.
    if (_inputController) _inputController->SetLock(true);
    CathClaw().Forget();
}

// Wraps CatchSteps so that a step failing with a standard exception still reaches EndCycle;
// otherwise the input would stay locked and the gate closed. A cancellation is passed on only when
// the controller is being destroyed. At other times it is logged as a fault and the cycle ends as
// usual.
Engine::Task<> ClawController::CathClaw() {
    Trace("start");
    HideSwipe();
    _followTarget = false;
    _isCatching = true;
    if (_holeController) _holeController->CloseCap();
    std::string fault;
    try {
        co_await CatchSteps();
    } catch (const Engine::OperationCanceled&) {
        if (_destroySource.IsCancellationRequested()) throw;
        fault = "a step was canceled";
    } catch (const std::exception& e) {
        fault = e.what();
    }
    if (!fault.empty()) Engine::Log::Error("ClawController: the catch cycle failed: " + fault);
    EndCycle();
}

Engine::Task<> ClawController::CatchSteps() {
    const Engine::CancellationToken token = _destroySource.Token();
    // All steps work on the tool that began the catch, whatever _currentClaw holds later.
    Collectors::ClawBase* tool = _currentClaw;
    co_await tool->Catch(token);
    Trace("cooldown");
    co_await HandleCoolDown(token);
    Trace("down");
    co_await tool->ResetDown(token);
    // Upgrades bought during the cycle were only noted, as the gate was closed; the tool in use
    // takes them on here.
    co_await tool->HandleUpgrade(token);
}

// Also runs after a failed cycle, which counts in _catchesDone all the same.
void ClawController::EndCycle() {
    if (_inputController) _inputController->SetLock(false);
    _isCatching = false;
    _followTarget = true;
    ++_catchesDone;
    Trace("end");
    ShowSwipe();
}

void ClawController::ShowSwipe() {
    if (_swipeView) _swipeView->Show();
}

void ClawController::HideSwipe() {
    if (_swipeView) _swipeView->Hide();
}

// Counts down in physics steps and shows the rest as a percentage: for a cooldown of 2 seconds at
// a step of 0.02 that is about 100 steps, with the bar at 50 when 1 second remains. The status it
// sets tells the upgrade handlers whether they may act at once.
Engine::Task<> ClawController::HandleCoolDown(Engine::CancellationToken cancellationToken) {
    _coolDownTaskStatus = Engine::TaskStatus::Pending;
    const float total = _runtimeData ? _runtimeData->CoolDown : 0.f;
    float remaining = total;
    // A cooldown of nothing (or of no number) shows finished at once.
    const bool runs = total > 0.f && std::isfinite(total);
    if (_cooldownView) {
        _cooldownView->UpdateProgress(runs ? 100.f : 0.f);
        _cooldownView->UpdateRemainTime(Utils::NumberFormat::ToString(runs ? total : 0.f, "F1"));
        _cooldownView->Show();
    }
    // This wait comes on top of the cooldown and also happens when there is none, so the view
    // shows its zero briefly before it is hidden.
    co_await Engine::Delay(0.1);
    const float step = Engine::Time::FixedDeltaTime();
    while (runs && remaining > 0.f && !cancellationToken.IsCancellationRequested()) {
        if (_cooldownView) {
            _cooldownView->UpdateProgress(remaining / total * 100.f);
            _cooldownView->UpdateRemainTime(Utils::NumberFormat::ToString(remaining, "F1"));
        }
        co_await Engine::PhysicsStep();
        remaining -= step;
    }
    if (_cooldownView) {
        _cooldownView->UpdateProgress(0.f);
        _cooldownView->UpdateRemainTime("0");
        _cooldownView->Hide();
    }
    _coolDownTaskStatus = Engine::TaskStatus::Succeeded;
}

// The new size is always handed to the claw, but worked in at once only when the last cooldown has
// succeeded and the gate is open. Otherwise it waits for the HandleUpgrade that ends a claw catch
// or a change to the claw.
void ClawController::OnClawSizeChanged() {
    if (!_runtimeData || !_claw) return;
    _claw->Upgraded(_runtimeData->ClawSize);
    if (_coolDownTaskStatus == Engine::TaskStatus::Succeeded && !_isCatching)
        _claw->HandleUpgrade(_destroySource.Token()).Forget();
}

// Follows the same rule as the claw's handler, and does so even while the claw is the current
// tool.
void ClawController::OnTentacleCountChanged() {
    if (!_runtimeData || !_tentacle) return;
    _tentacle->Upgraded(_runtimeData->TentacleCount);
    if (_coolDownTaskStatus == Engine::TaskStatus::Succeeded && !_isCatching)
        _tentacle->HandleUpgrade(_destroySource.Token()).Forget();
}

// Swaps the tool once the gate is free, then holds the gate itself, so no catch can start between
// hiding the old tool and showing the new one. Asking for the tool already in use does nothing.
Engine::Task<> ClawController::ChangeClaw(ClawType clawType) {
    if (_currentClaw && _currentClaw->ClawType() == clawType) co_return;
    ENGINE_TRACE("tool", {{"change", KindName(clawType)}});
    // A change asked for before the start-up has ended waits for it like any other.
    auto free = Engine::WaitUntil([this] { return _startUpDone && !_isCatching; }, Engine::PollTiming::EveryPhysicsStep,
                                  _destroySource.Token());
    co_await free;
    // Another request may have made the same change during the wait: if Tentacle was asked for
    // twice in one catch, the later request can find it already current.
    if (_currentClaw && _currentClaw->ClawType() == clawType) co_return;
    _followTarget = false;
    _isCatching = true;
    if (_currentClaw) co_await _currentClaw->Hide();
    if (clawType == ClawType::Tentacle) {
        co_await _tentacle->Show();
        // Recorded after Show has finished, so the run data names the new tool only once it is
        // out.
        SetCurrent(_tentacle.get());
    } else if (clawType == ClawType::Claw) {
        co_await _claw->Show();
        SetCurrent(_claw.get());
    }
    // Works in upgrades that were put off while the other tool was busy, such as a tentacle count
    // raised during a claw catch.
    if (_currentClaw) co_await _currentClaw->HandleUpgrade(_destroySource.Token());
    co_await Engine::PhysicsStep();
    _isCatching = false;
    _followTarget = true;
}

}  // namespace Gameplay::Controllers
