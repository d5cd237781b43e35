/*
 * Declares an armour pickup that supplies only the immediate change; the base class does the
 * waiting.
 */
#pragma once
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/StatItemAction.h"

namespace Gameplay::SO {

// Raises the run's armour.
class ArmorAction : public StatItemAction {
public:
    float ArmorAmount = 0.f;

    void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
               Character::HealthBarController* healthBar) const override;

    // The inherited actionDuration has to be listed here, as the base classes visit no fields.
    template <class V>
    void VisitFields(V& v) {
        v("ArmorAmount", ArmorAmount);
        v("actionDuration", actionDuration);
    }
};

}  // namespace Gameplay::SO
