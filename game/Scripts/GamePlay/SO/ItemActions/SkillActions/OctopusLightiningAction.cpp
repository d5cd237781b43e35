/*
 * Throws a pooled octopus in two halves joined by the Run record: ExecuteAsync brings it to the
 * hand and starts the clip, and OnExecute releases it at the clip's event. A target is waited for
 * twice, once before the pool is touched and once just before the throw. The subscription is
 * dropped when a run ends normally or gets no instance, so SetupAnimationHandler must subscribe
 * again before the next run.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/OctopusLightiningAction.h"

#include <stdexcept>

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(OctopusLightiningAction, "OctopusLightiningAction");

namespace {
constexpr const char* kName = "OctopusLightiningAction";
}

void OctopusLightiningAction::CheckContent(const RecordCheck& check) const {
    check.Require(speed > 0.f, "speed", "must be above 0");
    check.Require(actionDuration >= 0.f, "actionDuration", "must not be negative");
    check.Require(!animationClip.empty(), "animationClip", "must name the player's throwing clip");
    check.Require(dynamitePrefab.IsSet(), "dynamitePrefab", "must name the octopus lightning template");
}

Engine::Task<> OctopusLightiningAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData,
                                                     Character::Player& player, Game::Reusable::ObjectPool* objectPool,
                                                     Engine::CancellationToken token) {
    (void)playerRuntimeData;
    Run run;
    CurrentRun<Run> current(_run, run);
    const auto clip = SkillRun::Clip(animationClip, *this);
    if (!clip) throw std::runtime_error(std::string(kName) + " \"" + Id() + "\" has no clip to play");

    // The octopus is taken only once there is something to throw it at, so a long wait for an
    // enemy keeps no instance out of the pool.
    Engine::Task<Engine::Vector3> firstWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryFrame, token);
    // The position is dropped, since the target may move or vanish while the pool and the clip
    // slot are awaited; the aim is read later.
    co_await firstWait;
    Engine::GameObject* octopus = nullptr;
    // Awaited as a statement of its own, never inside a conditional expression.
    if (objectPool) {
        Engine::Task<Engine::GameObject*> take = objectPool->GetPooledObjectAsync(dynamitePrefab);
        octopus = co_await take;
    }
    if (!octopus) {
        UnSubscribe();
        SkillRun::WarnNoInstance(*this, kName, dynamitePrefab);
        co_return;
    }
    run.dynamite = octopus;
    run.dynamiteBehaviour = octopus->GetComponent<Behaviours::OctopusLightning>();
    if (!run.dynamiteBehaviour)
        throw std::runtime_error("\"" + dynamitePrefab.AssetId() + "\" has no OctopusLightning");

    Engine::Task<> slot = SkillRun::WaitForClipSlot(player, clip, token);
    co_await slot;
    Engine::Task<Engine::Vector3> targetWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    run.targetPosition = co_await targetWait;

    // The basic attack is stopped only after the waits above, so the run does not interrupt it
    // while there is nothing to throw at.
    player.StopBasicAttack();
    SkillRun::HoldInHand(player, *octopus);
    SkillRun::TraceCast(*this, kName);
    SkillRun::PlayClip(player, clip);
    octopus->SetActive(true);

    co_await Engine::Delay(SkillRun::ClipLength(clip) + actionDuration, token);
    UnSubscribe();
    player.StartBasicAttack();
}

void OctopusLightiningAction::OnExecute() {
    Run* run = _run;
    // The released flag limits the throw to one per run, even if the clip fires its event again.
    if (!run || run->released) return;
    Engine::GameObject* octopus = run->dynamite.Get();
    Behaviours::OctopusLightning* behaviour = run->dynamiteBehaviour.Get();
    // These exits come before released is set, so an event that arrives too early leaves the throw
    // still to come.
    if (!octopus || !behaviour || !octopus->ActiveSelf()) return;
    run->released = true;
    // The octopus leaves the hand first, so that its flight no longer follows the hand.
    SkillRun::ReleaseIntoWorld(*octopus);
    behaviour->SelfRotation(run->targetPosition, speed);
    behaviour->SelfExecute(run->targetPosition, speed, targetOffset);
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
