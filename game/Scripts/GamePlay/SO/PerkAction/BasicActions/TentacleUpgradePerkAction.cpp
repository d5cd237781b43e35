/*
 * Raises the tentacle's arm count in the player's runtime data and describes the change on the
 * card. IsValid tests the same sum that Execute later stores, so the perk should be tested against
 * the current stats before it is run.
 */
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/TentacleUpgradePerkAction.h"

#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::BasicActions {

std::string TentacleUpgradePerkAction::PerkInfo() {
    // Without stats there is no current count to show, so the text goes out with its placeholders
    // unfilled.
    if (!_playerRuntimeData) return infoText;
    const int now = _playerRuntimeData->TentacleCount;
    return PerkTexts::Format(infoText, {PerkTexts::Red(PerkTexts::F0(static_cast<float>(now))),
                                        PerkTexts::Green(PerkTexts::F0(static_cast<float>(now + increaseAmount)))});
}

Engine::Task<> TentacleUpgradePerkAction::Execute(Controllers::PerkController& perkController) {
    (void)perkController;
    Models::PlayerRuntimeData& stats = RuntimeData();
    stats.TentacleCount += increaseAmount;
    // Raised after the count is stored, so a listener that reads TentacleCount sees the new
    // number.
    stats.OnTentacleCountChanged.Invoke();
    co_await Engine::NextFrame();
}

// With 4 arms and an increase of 1, a count of 3 passes (4 <= 4) and a count of 4 does not.
bool TentacleUpgradePerkAction::IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
    // More arms than the tentacle has would switch on arms that are not there.
    return playerRuntimeData.CurrentClawType == Controllers::ClawType::Tentacle &&
           playerRuntimeData.TentacleCount + increaseAmount <= playerRuntimeData.TentacleArms;
}

void TentacleUpgradePerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    check.Require(increaseAmount >= 1, "increaseAmount", "must be at least 1");
}

}  // namespace Gameplay::SO::BasicActions
