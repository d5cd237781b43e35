/*
 * Writes the heal amount into the card text and hands the same amount to the perk controller when
 * the perk is taken.
 */
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/HealthPerkAction.h"

#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::BasicActions {

std::string HealthPerkAction::PerkInfo() {
    return PerkTexts::Format(infoText, {PerkTexts::Green("+" + PerkTexts::F0(healthAmount))});
}

Engine::Task<> HealthPerkAction::Execute(Controllers::PerkController& perkController) {
    // The controller is held by reference across this wait, so it must still exist when the task
    // resumes.
    co_await Engine::DelayMs(5);
    perkController.AddHealth(healthAmount);
}

void HealthPerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    check.Require(healthAmount > 0.f, "healthAmount", "must be positive");
}

}  // namespace Gameplay::SO::BasicActions
