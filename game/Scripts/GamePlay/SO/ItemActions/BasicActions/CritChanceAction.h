#pragma once
#include "Scripts/GamePlay/SO/ItemAction.h"

namespace Gameplay::Character {
class EffectHelper;
class HealthBarController;
}  // namespace Gameplay::Character

namespace Gameplay::SO {

// Raises the run's critical chance (which nothing reads yet).
class CritChanceAction : public ItemAction {
public:
    float actionDuration = 0.1f;
    float CritChanceAmount = 0.f;

    // The stat change, its event and its effect, at once; then the queue is held for actionDuration.
    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) override;
    // The immediate part, on the player's effect helper and health bar (either may be missing).
    void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
               Character::HealthBarController* healthBar) const;

    template <class V>
    void VisitFields(V& v) {
        v("actionDuration", actionDuration);
        v("CritChanceAmount", CritChanceAmount);
    }
};

}  // namespace Gameplay::SO
