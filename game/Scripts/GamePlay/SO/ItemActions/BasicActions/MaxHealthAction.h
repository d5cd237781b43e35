/*
 * Declares a maximum health pickup that supplies only the amount and how it is applied.
 */
#pragma once
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/StatItemAction.h"

namespace Gameplay::SO {

// Raises the run's maximum health without healing.
class MaxHealthAction : public StatItemAction {
public:
    float MaxHealtAmount = 0.f;

    void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
               Character::HealthBarController* healthBar) const override;

    // actionDuration belongs to StatItemAction but is visited here, since each concrete pickup
    // lists its own fields.
    template <class V>
    void VisitFields(V& v) {
        v("MaxHealtAmount", MaxHealtAmount);
        v("actionDuration", actionDuration);
    }
};

}  // namespace Gameplay::SO
