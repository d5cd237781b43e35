/*
 * Adds a fixed amount of defence through the perk controller instead of writing to the stats.
 * Neither PerkInfo nor Execute reads the stored stats, so both work without Initialize.
 */
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/DefencePerkAction.h"

#include "Scripts/GamePlay/Controllers/PerkController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::BasicActions {

std::string DefencePerkAction::PerkInfo() {
    return PerkTexts::Format(infoText, {PerkTexts::Green("%" + PerkTexts::F0(defenceAmount))});
}

Engine::Task<> DefencePerkAction::Execute(Controllers::PerkController& perkController) {
    co_await Engine::DelayMs(5);
    perkController.AddDefence(defenceAmount);
}

bool DefencePerkAction::IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
    // Keeps the sum below 100: at armor 90 an amount of 9 is valid, but 10 is not.
    return playerRuntimeData.Armor + defenceAmount < 100.f;
}

void DefencePerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    check.Require(defenceAmount > 0.f, "defenceAmount", "must be positive");
}

}  // namespace Gameplay::SO::BasicActions
