/*
 * Waits for a target, stops the basic attack, and has a pooled lobster weapon work from the
 * player's hand until its Execute finishes. The run awaits the weapon itself rather than a fixed
 * delay, so the lobster is switched off and the basic attack restarted only after the weapon is
 * done.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LobsterAction.h"

#include "Scripts/GamePlay/Behaviours/Allies/LobsterWeapon.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "core/GameObject.h"
#include "di/Resolver.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(LobsterAction, "LobsterAction");

namespace {
constexpr const char* kName = "LobsterAction";
}

void LobsterAction::CheckContent(const RecordCheck& check) const {
    check.Require(lobsterPrefab.IsSet(), "lobsterPrefab", "must name the lobster template");
}

Engine::Task<> LobsterAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                           Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    // Only the existence of a target matters here; the position returned is dropped.
    co_await SkillRun::WaitForTarget(player, Engine::PollTiming::EveryFrame, token);
    player.StopBasicAttack();
    Engine::GameObject* lobster = objectPool ? co_await objectPool->GetPooledObjectAsync(lobsterPrefab) : nullptr;
    Behaviours::LobsterWeapon* weapon = lobster ? lobster->GetComponent<Behaviours::LobsterWeapon>() : nullptr;
    if (!weapon) {
        // The attack was stopped before the pool was asked, so this early exit has to start it
        // again.
        player.StartBasicAttack();
        SkillRun::WarnNoInstance(*this, kName, lobsterPrefab);
        co_return;
    }
    SkillRun::HoldInHand(player, *lobster);
    SkillRun::TraceCast(*this, kName);
    // Injection comes before Initialize and Execute, so the weapon has its dependencies when it
    // starts.
    if (_resolver) _resolver->InjectGameObject(*lobster);
    weapon->Initialize(lifetime, damage, timeRate);
    lobster->SetActive(true);
    co_await weapon->Execute(token);
    lobster->SetActive(false);
    player.StartBasicAttack();
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
