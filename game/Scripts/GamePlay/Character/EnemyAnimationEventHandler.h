#pragma once
#include "Scripts/GamePlay/Character/AnimationEventHandler.h"
#include "core/Event.h"

namespace Gameplay::Character {

// An enemy's relay: its attack clip calls OnAttackStart and OnAttack; OnAttackEnd raises nothing.
class EnemyAnimationEventHandler : public AnimationEventHandler {
public:
    Engine::Event<> OnBasicAttack;
    Engine::Event<> OnStartAttack;

    void OnAttackStart();
    void OnAttack();
    void OnAttackEnd();

    bool OnAnimationEvent(const Engine::AnimationEvent& event) override;
};

}  // namespace Gameplay::Character
