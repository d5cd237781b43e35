/*
 * Adds to the run's critical chance and raises its event, with no effect and no health bar change.
 */
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/CritChanceAction.h"

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(CritChanceAction, "CritChanceAction");

void CritChanceAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                             Character::HealthBarController* healthBar) const {
    (void)effectHelper;
    (void)healthBar;
    // Pickups add up: two of 0.1 on a chance of 0.2 give 0.4.
    playerRuntimeData.CritChance += CritChanceAmount;
    playerRuntimeData.OnCritChangeChanged.Invoke();
}

}  // namespace Gameplay::SO
