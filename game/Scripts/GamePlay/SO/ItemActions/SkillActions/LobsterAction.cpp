#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LobsterAction.h"

#include "Scripts/GamePlay/Behaviours/Allies/LobsterWeapon.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SummonRun.h"
#include "core/GameObject.h"
#include "di/Resolver.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(LobsterAction, "LobsterAction");

Engine::Task<> LobsterAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                           Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    SummonRun::TraceCast(*this, "LobsterAction");
    co_await SummonRun::WaitForTarget(player, Engine::PollTiming::EveryFrame, token);
    player.StopBasicAttack();
    Engine::GameObject* lobster = objectPool ? co_await objectPool->GetPooledObjectAsync(lobsterPrefab) : nullptr;
    Behaviours::LobsterWeapon* weapon = lobster ? lobster->GetComponent<Behaviours::LobsterWeapon>() : nullptr;
    if (!weapon) {
        player.StartBasicAttack();
        SummonRun::WarnNoInstance(*this, lobsterPrefab.AssetId());
        co_return;
    }
    SummonRun::AttachToHand(player, *lobster);
    if (_resolver) _resolver->InjectGameObject(*lobster);
    weapon->Initialize(lifetime, damage, timeRate);
    lobster->SetActive(true);
    co_await weapon->Execute(token);
    lobster->SetActive(false);
    player.StartBasicAttack();
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
