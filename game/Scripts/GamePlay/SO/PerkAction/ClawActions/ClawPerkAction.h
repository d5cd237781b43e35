#pragma once
#include <string>

#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "Scripts/GamePlay/SO/PerkAction.h"

namespace Gameplay::SO {

// The tool-change perk: switches the run to another grabbing tool. Offered only while that
// tool is not the current one.
class ClawPerkAction : public PerkAction {
public:
    Controllers::ClawType targetClawType = Controllers::ClawType::None;
    std::string infoText;

    std::string PerkInfo() override { return infoText; }
    Engine::Task<> Execute(Controllers::PerkController& perkController) override;
    bool IsValid(Models::PlayerRuntimeData& playerRuntimeData) override;
    void CheckContent(const RecordCheck& check) const override;

    template <class V>
    void VisitFields(V& v) {
        PerkAction::VisitFields(v);
        v("targetClawType", targetClawType);
        v("infoText", infoText);
    }
};

}  // namespace Gameplay::SO
