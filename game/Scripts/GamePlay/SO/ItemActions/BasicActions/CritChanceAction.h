/*
 * Declares a critical chance pickup that supplies only the amount and how it is applied.
 */
#pragma once
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/StatItemAction.h"

namespace Gameplay::SO {

// Raises the run's critical chance (which nothing reads yet).
class CritChanceAction : public StatItemAction {
public:
    float CritChanceAmount = 0.f;

    void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
               Character::HealthBarController* healthBar) const override;

    // Lists the base class's actionDuration as well, since no base class passes it to the visitor.
    template <class V>
    void VisitFields(V& v) {
        v("actionDuration", actionDuration);
        v("CritChanceAmount", CritChanceAmount);
    }
};

}  // namespace Gameplay::SO
