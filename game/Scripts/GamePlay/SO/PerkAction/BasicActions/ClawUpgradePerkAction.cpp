/*
 * Raises the claw's scale in the player's stats and notifies listeners. IsValid decides whether
 * the perk fits, PerkInfo previews the result, and Execute applies it to the stats given to
 * Initialize.
 */
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/ClawUpgradePerkAction.h"

#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/PerkAction/PerkTexts.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::BasicActions {

namespace {
// The claw grows no further once it has reached this scale.
constexpr float kClawSizeLimit = 1.29f;
}  // namespace

std::string ClawUpgradePerkAction::PerkInfo() {
    // Before Initialize there are no numbers to fill in, so the text is returned with its
    // placeholders.
    if (!_playerRuntimeData) return infoText;
    const float now = _playerRuntimeData->ClawSize;
    return PerkTexts::Format(infoText,
                             {PerkTexts::Red(PerkTexts::F1(now)), PerkTexts::Green(PerkTexts::F1(now + increaseAmount))});
}

Engine::Task<> ClawUpgradePerkAction::Execute(Controllers::PerkController& perkController) {
    (void)perkController;
    Models::PlayerRuntimeData& stats = RuntimeData();
    stats.ClawSize += increaseAmount;
    // Invoked after the new size is stored, so listeners read the grown value.
    stats.OnClawSizeChanged.Invoke();
    co_await Engine::NextFrame();
}

bool ClawUpgradePerkAction::IsValid(Models::PlayerRuntimeData& playerRuntimeData) {
    // Tests the size before the increase, so the last step may pass the limit: 1.25 plus 0.1 ends
    // at 1.35.
    return playerRuntimeData.ClawSize < kClawSizeLimit &&
           playerRuntimeData.CurrentClawType == Controllers::ClawType::Claw;
}

void ClawUpgradePerkAction::CheckContent(const RecordCheck& check) const {
    PerkAction::CheckContent(check);
    check.Require(increaseAmount > 0.f, "increaseAmount", "must be positive");
}

}  // namespace Gameplay::SO::BasicActions
