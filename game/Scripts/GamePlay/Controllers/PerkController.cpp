/*
 * Carries a picked perk from the selection to its effect and gives perks the actions they call
 * back into. A pick starts a task that nobody awaits; it waits for the perk screen to close and
 * then passes this controller to the perk. The perk in turn calls the item, claw, health or armour
 * methods, which pass the work to the injected services or change the shared runtime data.
 */
#include "Scripts/GamePlay/Controllers/PerkController.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/LootController.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/PerkAction.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Controllers {

void PerkController::Inject(Engine::IObjectResolver& resolver) {
    _gameplayTaskHolder = &resolver.Resolve<GameplayTaskHolder>();
    _itemHolder = &resolver.Resolve<SO::ItemHolder>();
    _lootController = &resolver.Resolve<LootController>();
    _clawController = &resolver.Resolve<ClawController>();
    _player = &resolver.Resolve<Character::Player>();
    _runtimeData = &resolver.Resolve<Models::PlayerRuntimeData>();
}

void PerkController::OnPerkSelected(SO::PerkAction* perkAction) {
    if (!perkAction) return;
    ++_selectionsStarted;
    ENGINE_TRACE("perkPick", {{"perk", perkAction->Id()}});
    ExecuteSelection(perkAction).Forget();
}

Engine::Task<> PerkController::ExecuteSelection(SO::PerkAction* perkAction) {
    // The condition captures this local pointer alone, so polling it does not go through the
    // controller.
    GameplayTaskHolder* holder = _gameplayTaskHolder;
    auto screenClosed = Engine::WaitUntil([holder] { return holder->PerkScreenStatus == Engine::TaskStatus::Succeeded; },
                                          Engine::PollTiming::EveryPhysicsStep);
    co_await screenClosed;
    co_await Engine::Delay(0.1);
    Engine::Task<> run = perkAction->Execute(*this);
    co_await run;
    // Reached only when the perk's own task has finished, so this count trails _selectionsStarted
    // while picks are waiting or running.
    ++_perksExecuted;
    ENGINE_TRACE("perkApplied", {{"perk", perkAction->Id()}});
}

Engine::Task<> PerkController::CreateItem(Behaviours::ItemType itemType, int count, int level) {
    const Engine::TemplateRef* itemTemplate = _itemHolder->GetItemPrefab(itemType, level);
    // Throws before the loot controller is asked, so an unknown item adds nothing.
    if (!itemTemplate)
        throw std::invalid_argument("PerkController: the catalogue has no item of kind " +
                                    std::to_string(static_cast<int>(itemType)) + " at level " + std::to_string(level));
    Engine::Task<> add = _lootController->AddItemsToPool(itemTemplate, count, 1);
    co_await add;
}

Engine::Task<> PerkController::ChangeClaw(ClawType clawType) {
    Engine::Task<> change = _clawController->ChangeClaw(clawType);
    co_await change;
}

void PerkController::AddHealth(float healtAmount) { RunAddHealth(healtAmount).Forget(); }

void PerkController::AddDefence(float defenceAmount) { RunAddDefence(defenceAmount).Forget(); }

Engine::Task<> PerkController::RunAddHealth(float healtAmount) {
    co_await Engine::Delay(0.1);
    Models::PlayerRuntimeData& stats = *_runtimeData;
    // Health is read after the delay, so heals that overlap add up. The result stays between 0 and
    // the maximum: 90 + 25 with a maximum of 100 gives 100.
    stats.CurrentHealth = std::max(0.f, std::min(stats.CurrentHealth + healtAmount, stats.MaxHealth));
    if (auto* effects = _player->GetEffectHelper()) effects->PlayHealEffect();
    // A maximum of 0 shows an empty bar instead of dividing by zero.
    if (auto* bar = _player->GetHealthBarController())
        bar->SetFill(stats.MaxHealth > 0.f ? stats.CurrentHealth / stats.MaxHealth : 0.f);
    stats.OnHealthChanged.Invoke();
}

Engine::Task<> PerkController::RunAddDefence(float defenceAmount) {
    co_await Engine::Delay(0.1);
    _runtimeData->Armor += defenceAmount;
    // Raised after the new armour is stored, so a listener that reads the runtime data sees the
    // raised value.
    _runtimeData->OnArmorChanged.Invoke();
    if (auto* effects = _player->GetEffectHelper()) effects->PlayArmorUpEffect();
}

}  // namespace Gameplay::Controllers
