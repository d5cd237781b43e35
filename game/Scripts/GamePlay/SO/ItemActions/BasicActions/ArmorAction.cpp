/*
 * Adds the armour amount to the run's data, announces the change and plays the armour effect.
 */
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/ArmorAction.h"

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(ArmorAction, "ArmorAction");

void ArmorAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                        Character::HealthBarController* healthBar) const {
    (void)healthBar;
    // Added before the event, so that listeners read the new value: 5 with an amount of 2 is
    // already 7.
    playerRuntimeData.Armor += ArmorAmount;
    playerRuntimeData.OnArmorChanged.Invoke();
    if (effectHelper) effectHelper->PlayArmorUpEffect();
}

}  // namespace Gameplay::SO
