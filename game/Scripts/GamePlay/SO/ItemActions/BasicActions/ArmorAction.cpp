#include "Scripts/GamePlay/SO/ItemActions/BasicActions/ArmorAction.h"

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO {

ENGINE_REGISTER_RECORD(ArmorAction, "ArmorAction");

void ArmorAction::Apply(Models::PlayerRuntimeData& playerRuntimeData, Character::EffectHelper* effectHelper,
                 Character::HealthBarController* healthBar) const {
    (void)healthBar;
    playerRuntimeData.Armor += ArmorAmount;
    playerRuntimeData.OnArmorChanged.Invoke();
    if (effectHelper) effectHelper->PlayArmorUpEffect();
}

Engine::Task<> ArmorAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                  Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)objectPool;
    (void)token;
    Apply(playerRuntimeData, player.GetEffectHelper(), player.GetHealthBarController());
    co_await Engine::Delay(actionDuration);
}

}  // namespace Gameplay::SO
