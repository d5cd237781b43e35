#pragma once
#include "Scripts/GamePlay/SO/ItemAction.h"

namespace Gameplay::Character {
class EffectHelper;
class HealthBarController;
}  // namespace Gameplay::Character

namespace Gameplay::SO {

// A stat pickup: the stat change, its event and its effect happen at once; then the player's
// action queue is held for actionDuration.
class StatItemAction : public ItemAction {
public:
    float actionDuration = 0.1f;

    Engine::Task<> ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) final;
    // The immediate part, on the player's effect helper and health bar (either may be missing).
    virtual void Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                       Character::HealthBarController* healthBar) const = 0;
};

}  // namespace Gameplay::SO
