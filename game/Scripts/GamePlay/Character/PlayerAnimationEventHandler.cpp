/*
 * Turns named events of an animation clip into C++ events that other code can listen to.
 * OnAnimationEvent matches the name, the matching method fires its event, and the base handler
 * then receives the same clip event too.
 */
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(PlayerAnimationEventHandler, "PlayerAnimationEventHandler");

void PlayerAnimationEventHandler::OnAttackStart() { OnAttackStarted.Invoke(); }
void PlayerAnimationEventHandler::OnAttack() { OnBasicAttack.Invoke(); }
void PlayerAnimationEventHandler::OnAttackEnd() { OnBasicAttackEnd.Invoke(); }
void PlayerAnimationEventHandler::SkillStarted() { OnStartSkillAction.Invoke(); }
void PlayerAnimationEventHandler::SkillExecuted() { OnExecuteSkillAction.Invoke(); }
void PlayerAnimationEventHandler::SkillEnd() { OnEndSkillAction.Invoke(); }

bool PlayerAnimationEventHandler::OnAnimationEvent(const Engine::AnimationEvent& event) {
    bool handled = true;
    const std::string& name = event.name;
    if (name == "OnAttackStart")
        OnAttackStart();
    else if (name == "OnAttack")
        OnAttack();
    else if (name == "OnAttackEnd")
        OnAttackEnd();
    else if (name == "SkillStarted")
        SkillStarted();
    else if (name == "SkillExecuted")
        SkillExecuted();
    else if (name == "SkillEnd")
        SkillEnd();
    else
        handled = false;
    // The base call stands first in the ||, so it runs even when a name matched above; the other
    // way round, short-circuiting would hide those events from it.
    return AnimationEventHandler::OnAnimationEvent(event) || handled;
}

}  // namespace Gameplay::Character
