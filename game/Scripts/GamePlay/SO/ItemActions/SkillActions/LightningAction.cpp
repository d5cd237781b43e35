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
    Engine::GameObject* strike = objectPool ? co_await objectPool->GetPooledObjectAsync(lightningParticle) : nullptr;
    if (!strike) {
        SkillRun::WarnNoInstance(*this, kName, lightningParticle);
        co_return;
    }
    const Engine::Vector3 target = co_await SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    strike->transform().SetPosition(target);
    SkillRun::TraceCast(*this, kName);
    strike->SetActive(true);

    co_await Engine::Delay(actionDuration, token);
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
