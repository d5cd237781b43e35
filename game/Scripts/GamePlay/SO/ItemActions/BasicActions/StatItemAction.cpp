/*
 * Runs a stat pickup in two steps: the subclass's immediate change, then a wait.
 */
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/StatItemAction.h"

#include "Scripts/GamePlay/Character/Player.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO {

Engine::Task<> StatItemAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                            Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)objectPool;
    (void)token;
    Apply(playerRuntimeData, player.GetEffectHelper(), player.GetHealthBarController());
    // The change already counts by now; this wait only keeps the next queued action from starting
    // for actionDuration.
    co_await Engine::Delay(actionDuration);
}

}  // namespace Gameplay::SO
