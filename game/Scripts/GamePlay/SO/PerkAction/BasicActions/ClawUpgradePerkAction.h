#pragma once
#include <string>

#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO::BasicActions {

// Makes the claw bigger; offered while the claw is in use and smaller than 1.29.
class ClawUpgradePerkAction : public PerkAction {
public:
    // Added to the claw's scale.
    float increaseAmount = 0.f;
    std::string infoText;

    // {0}: the size now in red, {1}: after the perk in green (one decimal).
    std::string PerkInfo() override;
    Engine::Task<> Execute(Controllers::PerkController& perkController) override;
    bool IsValid(Models::PlayerRuntimeData& playerRuntimeData) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        PerkAction::VisitFields(v);
        v("increaseAmount", increaseAmount);
        v("infoText", infoText);
    }
};

}  // namespace Gameplay::SO::BasicActions
