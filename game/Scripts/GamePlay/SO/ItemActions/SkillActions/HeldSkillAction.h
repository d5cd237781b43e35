#pragma once
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "core/Object.h"
#include "core/Subscription.h"

namespace Gameplay::SO::ItemActions::SkillActions {

// A skill whose object leaves the player's hand on its clip's "SkillExecuted" event: the relay's
// OnExecuteSkillAction calls OnExecute while this action is subscribed. The subscription is the
// action's own token, so removing it never touches another skill's handler.
class HeldSkillAction : public ItemAction {
public:
    // Keeps the relay and subscribes OnExecute (replacing this action's earlier subscription).
    void SetupAnimationHandler(Character::PlayerAnimationEventHandler* handler) override;
    void UnSubscribe() override;
    virtual void OnExecute() = 0;

    bool IsSubscribed() const { return _release.IsActive(); }

protected:
    Engine::Handle<Character::PlayerAnimationEventHandler> _animationEventHandler;

private:
    Engine::Subscription _release;
};

}  // namespace Gameplay::SO::ItemActions::SkillActions
