#pragma once
#include <string>

#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO::BasicActions {

// Heals the player. Always offered.
class HealthPerkAction : public PerkAction {
public:
    float healthAmount = 0.f;
    std::string infoText;

    // {0}: "+30" in green.
    std::string PerkInfo() override;
    // Starts the perk controller's heal, which lands 0.1 s later; does not wait for it.
    Engine::Task<> Execute(Controllers::PerkController& perkController) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        PerkAction::VisitFields(v);
        v("healthAmount", healthAmount);
        v("infoText", infoText);
    }
};

}  // namespace Gameplay::SO::BasicActions
