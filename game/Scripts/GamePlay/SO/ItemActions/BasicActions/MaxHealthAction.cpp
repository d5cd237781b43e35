/*
 * Adds to the run's maximum health, raises its event and plays the healing effect.
 */
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/MaxHealthAction.h"

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(MaxHealthAction, "MaxHealthAction");

void MaxHealthAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                            Character::HealthBarController* healthBar) const {
    (void)healthBar;
    // Current health stays as it is: 80 of 100 with an amount of 20 becomes 80 of 120.
    playerRuntimeData.MaxHealth += MaxHealtAmount;
    playerRuntimeData.OnMaxHealthChanged.Invoke();
    if (effectHelper) effectHelper->PlayHealEffect();
}

}  // namespace Gameplay::SO
