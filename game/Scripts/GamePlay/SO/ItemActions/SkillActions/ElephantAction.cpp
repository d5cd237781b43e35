/*
 * Places an allied tank in one of the player's tank slots. ExecuteAsync waits for a target, claims
 * a slot, takes a tank from the pool, sets it up while inactive and starts it, then ends without
 * waiting out the tank's lifetime.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/ElephantAction.h"

#include "Scripts/GamePlay/Behaviours/Allies/ElephantTank.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "di/Resolver.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(ElephantAction, "ElephantAction");

namespace {
constexpr const char* kName = "ElephantAction";
}

void ElephantAction::CheckContent(const RecordCheck& check) const {
    check.Require(tankPrefab.IsSet(), "tankPrefab", "must name the tank template");
}

Engine::Task<> ElephantAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                            Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    // Only the wait matters here; the target's position is not used.
    co_await SkillRun::WaitForTarget(player, Engine::PollTiming::EveryFrame, token);
    Character::SkillPlacementInfo* slot = player.GetTankPlacementInfo();
    // With no slot to use the action ends quietly, before any instance is taken.
    if (!slot) co_return;
    // Claimed before the pool is awaited, so that the slot already counts as full during that
    // wait.
    slot->isFull = true;
    Engine::GameObject* tank = objectPool ? co_await objectPool->GetPooledObjectAsync(tankPrefab) : nullptr;
    Behaviours::ElephantTank* behaviour = tank ? tank->GetComponent<Behaviours::ElephantTank>() : nullptr;
    // Covers a missing pool, no instance and a tank without the behaviour; the claim is undone so
    // the slot can be used again.
    if (!behaviour) {
        slot->isFull = false;
        SkillRun::WarnNoInstance(*this, kName, tankPrefab);
        co_return;
    }
    if (_resolver) _resolver->InjectGameObject(*tank);
    // The tank receives the slot, and from here on this action no longer clears isFull.
    behaviour->Initialize(slot, lifetime, damage, timeRate, speed);
    Engine::GameObject* place = slot->position.Get();
    // Falls back to the player's position when the slot's place object is gone. It is set before
    // activation, so that the tank does not appear at an old position.
    tank->transform().SetPosition(place ? place->transform().Position() : player.transform().Position());
    SkillRun::TraceCast(*this, kName);
    tank->SetActive(true);
    behaviour->Execute();
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
