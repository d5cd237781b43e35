#pragma once
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/StatItemAction.h"

namespace Gameplay::SO {

// Raises the run's damage. It raises the armour event, which is what refreshes all four stat texts of the player.
class DamageAction : public StatItemAction {
public:
    float DamageAmount = 0.f;

    void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
               Character::HealthBarController* healthBar) const override;

    template <class V>
    void VisitFields(V& v) {
        v("actionDuration", actionDuration);
        v("DamageAmount", DamageAmount);
    }
};

}  // namespace Gameplay::SO
