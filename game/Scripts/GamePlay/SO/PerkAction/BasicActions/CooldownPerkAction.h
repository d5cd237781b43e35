#pragma once
#include <string>

#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO::BasicActions {

// Shortens the tool's cooldown; offered while the cooldown is longer than the cut.
class CooldownPerkAction : public PerkAction {
public:
    // Seconds.
    float decrease = 0.f;
    std::string infoText;

    // {0}: the cooldown now in red, {1}: after the cut in green (one decimal).
    std::string PerkInfo() override;
    Engine::Task<> Execute(Controllers::PerkController& perkController) override;
    bool IsValid(Models::PlayerRuntimeData& playerRuntimeData) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        PerkAction::VisitFields(v);
        v("decrease", decrease);
        v("infoText", infoText);
    }
};

}  // namespace Gameplay::SO::BasicActions
