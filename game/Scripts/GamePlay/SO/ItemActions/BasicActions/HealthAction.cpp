/*
 * Adds the heal amount to current health within two limits, then tells listeners, plays the effect
 * and redraws the bar from the limited value.
 */
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/HealthAction.h"

#include <algorithm>

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(HealthAction, "HealthAction");

// With a maximum of 100, 90 plus 30 ends at 100, and 5 minus 40 gives -35, which ends at -10.
void HealthAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                         Character::HealthBarController* healthBar) const {
    // The upper bound first, then the lower bound -10 (not 0): a pickup never kills.
    playerRuntimeData.CurrentHealth =
        std::max(std::min(playerRuntimeData.CurrentHealth + HealthAmount, playerRuntimeData.MaxHealth), -10.f);
    playerRuntimeData.OnHealthChanged.Invoke();
    if (effectHelper) effectHelper->PlayHealEffect();
    // The bar takes a share of the maximum: 50 of 100 gives 0.5.
    if (healthBar) healthBar->SetFill(playerRuntimeData.CurrentHealth / playerRuntimeData.MaxHealth);
}

}  // namespace Gameplay::SO
