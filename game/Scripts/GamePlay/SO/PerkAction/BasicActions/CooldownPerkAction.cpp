/*
 * Cuts the cooldown in the player's stats by a fixed amount and notifies listeners. PerkInfo shows
 * the same subtraction that Execute later applies.
 */
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/CooldownPerkAction.h"

#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::BasicActions {

std::string CooldownPerkAction::PerkInfo() {
    if (!_playerRuntimeData) return infoText;
    const float now = _playerRuntimeData->CoolDown;
    return PerkTexts::Format(infoText, {PerkTexts::Red(PerkTexts::F1(now)), PerkTexts::Green(PerkTexts::F1(now - decrease))});
}

Engine::Task<> CooldownPerkAction::Execute(Controllers::PerkController& perkController) {
    (void)perkController;
    Models::PlayerRuntimeData& stats = RuntimeData();
    // Nothing is clamped here; IsValid is what keeps the result above 0.
    stats.CoolDown -= decrease;
    stats.OnCoolDownChanged.Invoke();
    co_await Engine::NextFrame();
}

bool CooldownPerkAction::IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
    // Strictly greater, so a cooldown of 0.5 with a decrease of 0.5 is refused rather than cut to
    // 0.
    return playerRuntimeData.CoolDown > decrease;
}

void CooldownPerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    check.Require(decrease > 0.f, "decrease", "must be positive");
}

}  // namespace Gameplay::SO::BasicActions
