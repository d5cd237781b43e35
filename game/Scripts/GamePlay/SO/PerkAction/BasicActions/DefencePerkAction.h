#pragma once
#include <string>

#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO::BasicActions {

// Adds armour points; offered while the sum stays under 100.
class DefencePerkAction : public PerkAction {
public:
    float defenceAmount = 0.f;
    std::string infoText;

    // {0}: "%10" in green (the percent sign first).
    std::string PerkInfo() override;
    // Starts the perk controller's armour change, which lands 0.1 s later; does not wait for it.
    Engine::Task<> Execute(Controllers::PerkController& perkController) override;
    bool IsValid(Models::PlayerRuntimeData& playerRuntimeData) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        PerkAction::VisitFields(v);
        v("defenceAmount", defenceAmount);
        v("infoText", infoText);
    }
};

}  // namespace Gameplay::SO::BasicActions
