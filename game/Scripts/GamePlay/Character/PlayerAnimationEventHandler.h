#pragma once
#include "Scripts/GamePlay/Character/AnimationEventHandler.h"
#include "core/Event.h"

namespace Gameplay::Character {

// The player's relay: each method is called by the clip event of the same name.
class PlayerAnimationEventHandler : public AnimationEventHandler {
public:
    Engine::Event<> OnAttackStarted;
    Engine::Event<> OnBasicAttack;
    Engine::Event<> OnBasicAttackEnd;
    Engine::Event<> OnStartSkillAction;
    Engine::Event<> OnExecuteSkillAction;
    Engine::Event<> OnEndSkillAction;

    void OnAttackStart();
    void OnAttack();
    void OnAttackEnd();
    void SkillStarted();
    void SkillExecuted();
    void SkillEnd();

    bool OnAnimationEvent(const Engine::AnimationEvent& event) override;
};

}  // namespace Gameplay::Character
