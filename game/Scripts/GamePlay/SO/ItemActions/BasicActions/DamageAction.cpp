/*
 * Adds the damage amount to the run's data, then has the stat texts refreshed and plays the damage
 * effect.
 */
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/DamageAction.h"

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(DamageAction, "DamageAction");

void DamageAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                         Character::HealthBarController* healthBar) const {
    (void)healthBar;
    // Must come before the event, so that the refresh reads the new sum: 10 with an amount of 5 is
    // 15 by then.
    playerRuntimeData.Damage += DamageAmount;
    // The armour event on purpose: its listener refreshes the attack text too.
    playerRuntimeData.OnArmorChanged.Invoke();
    if (effectHelper) effectHelper->PlayDamageUpEffect();
}

}  // namespace Gameplay::SO
