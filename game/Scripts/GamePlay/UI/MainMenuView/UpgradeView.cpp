/*
 * Sells health, attack and defence levels and keeps the derived stats up to date between runs. A
 * click passes through OnUpgradeClicked, which applies the purchase in memory, refreshes the
 * elements, the coin display, the hero and the red dot, then starts a save whose end recomputes
 * the stats. The elements are created in Initialize but usable only after injection has handed
 * them their data. The red dot lives outside this view's root and swings by toggling a style class
 * each time its scale transition ends.
 */
#include "Scripts/GamePlay/UI/MainMenuView/UpgradeView.h"

#include <exception>

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/PlayerResourceData.h"
#include "Quoril/DataSave/PlayerUpgradeData.h"
#include "Scripts/GamePlay/Controllers/CharacterVisualController.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/PlayerStaticUpgradeData.h"
#include "serialization/TraceLog.h"
#include "tasks/TaskScheduler.h"
#include "ui/Button.h"
#include "ui/InlineStyle.h"
#include "ui/UIEvents.h"

namespace Gameplay::UI::MainMenuViews {

using Engine::UI::Display;
using Engine::UI::PickingMode;
using Quoril::DataSave::UpgradeType;

namespace {

// Static stats are rebuilt from the bought levels first, since the runtime stats are then derived
// from them.
void WriteStatsBetweenRuns(Models::PlayerStaticData& staticData, Models::PlayerRuntimeData& runtimeData,
                           const SO::PlayerStaticUpgradeData& tables, Quoril::DataSave::PlayerUpgradeData& bought) {
    staticData.SetFromUpgrades(tables, bought);
    runtimeData.FromStaticData(staticData);
}

// Everything it touches lives as long as the application, so a purchase made just before the
// menu closes still refreshes the next run's stats.
Engine::Task<void> SaveThenRefreshStats(Quoril::DataSave::GameData* gameData, Models::PlayerStaticData* staticData,
                                        Models::PlayerRuntimeData* runtimeData,
                                        const SO::PlayerStaticUpgradeData* tables,
                                        Quoril::DataSave::PlayerUpgradeData* bought) {
    try {
        co_await gameData->Save();
    } catch (const std::exception&) {
        // The save has logged it; the purchase stays in memory and the next save writes it.
    }
    // Reached after a successful and a failed save alike, because the levels in memory already
    // include the purchase.
    WriteStatsBetweenRuns(*staticData, *runtimeData, *tables, *bought);
}

}  // namespace

void UpgradeView::SetVisualElements() {
    _healthButton = &Require<Engine::UI::Button>("HealthUpgrade");
    _attackButton = &Require<Engine::UI::Button>("AttackUpgrade");
    _defenseButton = &Require<Engine::UI::Button>("DefenseUpgrade");
    Engine::UI::VisualElement* parent = _rootElement->Parent();
    // The dot is searched for from the grandparent of the root, or from the parent when there is
    // no grandparent. A root without a parent leaves nothing to search, and the exception then
    // names the root itself.
    Engine::UI::VisualElement* outside = parent && parent->Parent() ? parent->Parent() : parent;
    _redDot = outside ? outside->Q("RedDot") : nullptr;
    if (!_redDot) ThrowMissingElement(outside ? *outside : *_rootElement, "RedDot");

    _upgradeElements.push_back(std::make_unique<CharacterUpgradeElement>(_healthButton, UpgradeType::Health));
    _upgradeElements.push_back(std::make_unique<CharacterUpgradeElement>(_attackButton, UpgradeType::Attack));
    _upgradeElements.push_back(std::make_unique<CharacterUpgradeElement>(_defenseButton, UpgradeType::Defence));
    // The indexes follow the order of the push_back calls above, so the two must change together.
    // These raw pointers stay valid as long as the vector keeps its elements: growth moves the
    // unique_ptrs, not the objects they own.
    _healthElement = _upgradeElements[0].get();
    _attackElement = _upgradeElements[1].get();
    _defenseElement = _upgradeElements[2].get();
}

void UpgradeView::RegisterButtonCallbacks() {
    _healthButton->clicked.Add([this] { OnUpgradeClicked(*_healthElement); }).Forget();
    _attackButton->clicked.Add([this] { OnUpgradeClicked(*_attackElement); }).Forget();
    _defenseButton->clicked.Add([this] { OnUpgradeClicked(*_defenseElement); }).Forget();
}

void UpgradeView::Inject(Engine::IObjectResolver& resolver) {
    _playerUpgradeData = &resolver.Resolve<Quoril::DataSave::PlayerUpgradeData>();
    _playerStaticUpgradeData = &resolver.Resolve<SO::PlayerStaticUpgradeData>();
    _resolver = &resolver;
    _characterVisualController = &resolver.Resolve<Controllers::CharacterVisualController>();
    _playerResourceData = &resolver.Resolve<Quoril::DataSave::PlayerResourceData>();
    _gameData = &resolver.Resolve<Quoril::DataSave::GameData>();
    _runtimeData = &resolver.Resolve<Models::PlayerRuntimeData>();
    _playerStaticData = &resolver.Resolve<Models::PlayerStaticData>();
    // Comes last because InjectDependency dereferences the upgrade data, the tables, the resources
    // and the resolver stored above.
    InjectDependency(resolver.Resolve<SO::Bindings>());
}

void UpgradeView::InjectDependency(SO::Bindings& bindings) {
    _bindings = &bindings;
    for (auto& element : _upgradeElements)
        element->InjectDependency(*_playerStaticUpgradeData, *_playerUpgradeData, *_playerResourceData, *_resolver);
    SetRuntimeData();
}

void UpgradeView::SetRuntimeData() {
    // Public and callable before injection, when there is nothing to compute from yet.
    if (!_playerStaticData || !_runtimeData || !_playerStaticUpgradeData || !_playerUpgradeData) return;
    WriteStatsBetweenRuns(*_playerStaticData, *_runtimeData, *_playerStaticUpgradeData, *_playerUpgradeData);
}

void UpgradeView::OnUpgradeClicked(CharacterUpgradeElement& element) {
    // Clicks are registered before injection, so a missing save service also ends the call here,
    // before any coins are spent.
    if (!element.IsUpgradeable() || !_gameData) return;
    element.OnUpgraded();
    ENGINE_TRACE("upgrade", {{"type", static_cast<int>(element.Type())},
                             {"level", element.SavedLevel()},
                             {"coins", _playerResourceData ? _playerResourceData->CoinCount : 0.f}});
    // All three are refreshed, not just the clicked one, because they draw on the same coins: one
    // purchase can put another out of reach.
    for (auto& each : _upgradeElements) each->SetupByData();
    if (_bindings) _bindings->UpdateCoinCount(GamePlay::GameplayState::CoinsForHub(_playerResourceData->CoinCount));
    if (_characterVisualController) _characterVisualController->OnUpgraded();
    // Must follow the SetupByData loop, since the dot is decided from the elements' current state.
    CheckRedDot();
    // The lambda only forwards pointers, which the coroutine copies into its own frame. The rest
    // of the save and the refresh therefore never reads this view, which may be gone by then.
    _lastPurchase = Engine::RunUnderApplication([this] {
        return SaveThenRefreshStats(_gameData, _playerStaticData, _runtimeData, _playerStaticUpgradeData,
                                    _playerUpgradeData);
    });
}

// Shows the dot when at least one element takes clicks, using the picking mode as the sign of an
// available upgrade. It starts hidden, so with health and defence ignoring clicks and attack
// accepting them, the loop turns it on at attack and stops.
void UpgradeView::CheckRedDot() {
    _redDot->Style().SetDisplay(Display::None);
    for (auto& element : _upgradeElements)
        if (element->Root()->GetPickingMode() == PickingMode::Position) {
            _redDot->Style().SetDisplay(Display::Flex);
            break;
        }
}

void UpgradeView::ToggleRedDot() { _redDot->ToggleClass(RedDotYoyoClass); }

void UpgradeView::Start() {
    // Start may run again in mid-swing; removing the class makes the delayed toggle below add it,
    // which is a real change.
    _redDot->RemoveClass(RedDotYoyoClass);
    CheckRedDot();
    std::weak_ptr<int> life = LifeToken();
    if (!_redDotLoopRegistered) {
        // A second registration would toggle twice per ended transition: the class would come off
        // and go straight back on, and the swing would stop.
        _redDotLoopRegistered = true;
        _redDot->RegisterCallback<Engine::UI::TransitionEndEvent>([this, life](Engine::UI::TransitionEndEvent& e) {
            // One swing per ended scale change, whatever else the dot animates.
            if (life.expired() || e.Target() != _redDot || e.property != "scale") return;
            ToggleRedDot();
        }).Forget();
    }
    // This delayed toggle gives the first push; after it, every ended scale transition triggers
    // the next one.
    _rootElement->ScheduleOnce(
        [this, life] {
            if (!life.expired()) ToggleRedDot();
        },
        100.0);
}

void UpgradeView::Show() {
    if (_characterVisualController) _characterVisualController->Show();
    UIView::Show();
}

void UpgradeView::Hide() {
    // The handle is still empty when Initialize hides the view, since injection comes later.
    if (_characterVisualController) _characterVisualController->Hide();
    UIView::Hide();
}

}  // namespace Gameplay::UI::MainMenuViews
