/*
 * Turns named animation events into the two events an enemy subscribes to, and passes each one on
 * to the base handler as well.
 */
#include "Scripts/GamePlay/Character/EnemyAnimationEventHandler.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(EnemyAnimationEventHandler, "EnemyAnimationEventHandler");

void EnemyAnimationEventHandler::OnAttackStart() { OnStartAttack.Invoke(); }
void EnemyAnimationEventHandler::OnAttack() { OnBasicAttack.Invoke(); }
void EnemyAnimationEventHandler::OnAttackEnd() {}

bool EnemyAnimationEventHandler::OnAnimationEvent(const Engine::AnimationEvent& event) {
    bool handled = true;
    if (event.name == "OnAttackStart")
        OnAttackStart();
    else if (event.name == "OnAttack")
        OnAttack();
    else if (event.name == "OnAttackEnd")
        OnAttackEnd();
    else
        handled = false;
    // The base call stands first so that it runs even for a name handled here; with the operands
    // swapped, the short circuit would skip it.
    return AnimationEventHandler::OnAnimationEvent(event) || handled;
}

}  // namespace Gameplay::Character
