/*
 * Ties OnExecute to the player's skill event through one subscription token, and cuts that tie.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/HeldSkillAction.h"

namespace Gameplay::SO::ItemActions::SkillActions {

void HeldSkillAction::SetupAnimationHandler(Character::PlayerAnimationEventHandler* handler) {
    // Disposed first, so a null handler leaves the action unsubscribed.
    _release.Dispose();
    _animationEventHandler = handler;
    if (handler) _release = handler->OnExecuteSkillAction.Add([this] { OnExecute(); });
}

void HeldSkillAction::UnSubscribe() { _release.Dispose(); }

}  // namespace Gameplay::SO::ItemActions::SkillActions
