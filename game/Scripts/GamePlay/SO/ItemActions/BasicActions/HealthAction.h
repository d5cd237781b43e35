#pragma once
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/StatItemAction.h"

namespace Gameplay::SO {

// Heals (or, with a negative amount, hurts) within [-10, maximum health]; it never kills.
class HealthAction : public StatItemAction {
public:
    float HealthAmount = 0.f;

    void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
               Character::HealthBarController* healthBar) const override;

    template <class V>
    void VisitFields(V& v) {
        v("actionDuration", actionDuration);
        v("HealthAmount", HealthAmount);
    }
};

}  // namespace Gameplay::SO
