/*
 * Passes a tool change on to the perk controller and bars the perk while its target is already in
 * use.
 */
#include "Scripts/GamePlay/SO/PerkAction/ClawActions/ClawPerkAction.h"

#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"

namespace Gameplay::SO {

Engine::Task<> ClawPerkAction::Execute(Controllers::PerkController& perkController) {
    // Returns the controller's own task, so awaiting this perk waits for the whole change.
    return perkController.ChangeClaw(targetClawType);
}

bool ClawPerkAction::IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
    return playerRuntimeData.CurrentClawType != targetClawType;
}

void ClawPerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    // None is the field's default, so a record that leaves the target out fails here.
    check.Require(targetClawType == Controllers::ClawType::Claw || targetClawType == Controllers::ClawType::Tentacle,
                  "targetClawType", "a tool change must target Claw (1) or Tentacle (2)");
}

}  // namespace Gameplay::SO
