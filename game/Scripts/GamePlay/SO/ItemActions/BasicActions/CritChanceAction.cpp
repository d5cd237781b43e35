#include "Scripts/GamePlay/SO/ItemActions/BasicActions/CritChanceAction.h"

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(CritChanceAction, "CritChanceAction");

void CritChanceAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                 Character::HealthBarController* healthBar) const {
    (void)effectHelper;
    (void)healthBar;
    playerRuntimeData.CritChance += CritChanceAmount;
    playerRuntimeData.OnCritChangeChanged.Invoke();
}

Engine::Task<> CritChanceAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                  Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)objectPool;
    (void)token;
    Apply(playerRuntimeData, player.GetEffectHelper(), player.GetHealthBarController());
    co_await Engine::Delay(actionDuration);
}

}  // namespace Gameplay::SO
