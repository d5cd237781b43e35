#pragma once
#include <string>

#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO::BasicActions {

// Gives the tentacle more arms; offered while the tentacle is in use and the new count still
// fits the arms the level's tentacle has.
class TentacleUpgradePerkAction : public PerkAction {
public:
    int increaseAmount = 1;
    std::string infoText;

    // {0}: the arms now in red, {1}: after the perk in green.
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
