/*
 * Puts a pooled strike on the target's position and switches it on, with no travel and no clip. An
 * instance is taken from the pool before the wait for a target, so a run without one ends early
 * with a warning. The position is read once, and nothing here moves the strike afterwards.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LightningAction.h"

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(LightningAction, "LightningAction");

namespace {
constexpr const char* kName = "LightningAction";
}

void LightningAction::CheckContent(const RecordCheck& check) const {
    check.Require(actionDuration >= 0.f, "actionDuration", "must not be negative");
    check.Require(lightningParticle.IsSet(), "lightningParticle", "must name the strike's template");
}

Engine::Task<> LightningAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                             Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    Engine::GameObject* strike = nullptr;
    // Awaited as a statement of its own, never inside a conditional expression.
    if (objectPool) {
        Engine::Task<Engine::GameObject*> take = objectPool->GetPooledObjectAsync(lightningParticle);
        strike = co_await take;
    }
    if (!strike) {
        SkillRun::WarnNoInstance(*this, kName, lightningParticle);
        co_return;
    }
    Engine::Task<Engine::Vector3> targetWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    const Engine::Vector3 target = co_await targetWait;
    // Moved before SetActive, so the strike does not show at its previous place first.
    strike->transform().SetPosition(target);
    SkillRun::TraceCast(*this, kName);
    strike->SetActive(true);

    // Holds only the action open; the strike is not switched off here when the delay ends.
    co_await Engine::Delay(actionDuration, token);
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
