/*
 * Runs one dynamite throw as a coroutine. ExecuteAsync takes an instance from the pool, waits for
 * the clip slot and a target, then puts the dynamite in the player's hand and plays the clip.
 * OnExecute does the throw itself at the clip's release, while ExecuteAsync is still waiting for
 * the clip to end. The two share the Run through _run.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/DynamiteAction.h"

#include <stdexcept>

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(DynamiteAction, "DynamiteAction");

namespace {
constexpr const char* kName = "DynamiteAction";
}

// A zero actionDuration is allowed, as the clip's length is added to it; speed must be positive.
void DynamiteAction::CheckContent(const RecordCheck& check) const {
    check.Require(speed > 0.f, "speed", "must be above 0");
    check.Require(actionDuration >= 0.f, "actionDuration", "must not be negative");
    check.Require(!animationClip.empty(), "animationClip", "must name the player's throwing clip");
    check.Require(dynamitePrefab.IsSet(), "dynamitePrefab", "must name the dynamite template");
}

Engine::Task<> DynamiteAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                            Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    // Lives in the coroutine's frame, so it keeps its address across the awaits and OnExecute can
    // reach it through _run.
    Run run;
    CurrentRun<Run> current(_run, run);
    const auto clip = SkillRun::Clip(animationClip, *this);
    // Tested before the pool is asked, so that a missing clip does not take an instance.
    if (!clip) throw std::runtime_error(std::string(kName) + " \"" + Id() + "\" has no clip to play");

    Engine::GameObject* dynamite = nullptr;
    // Awaited as a statement of its own, never inside a conditional expression.
    if (objectPool) {
        Engine::Task<Engine::GameObject*> take = objectPool->GetPooledObjectAsync(dynamitePrefab);
        dynamite = co_await take;
    }
    // Reached with no pool or no instance. The basic attack has not been stopped yet, so only the
    // handlers need undoing.
    if (!dynamite) {
        UnSubscribe();
        SkillRun::WarnNoInstance(*this, kName, dynamitePrefab);
        co_return;
    }
    run.dynamite = dynamite;
    run.dynamiteBehaviour = dynamite->GetComponent<Behaviours::DynamiteBehaviour>();
    if (!run.dynamiteBehaviour)
        throw std::runtime_error("\"" + dynamitePrefab.AssetId() + "\" has no DynamiteBehaviour");

    Engine::Task<> slot = SkillRun::WaitForClipSlot(player, clip, token);
    co_await slot;
    // The target is fixed after the slot wait, so that time spent waiting for the slot does not
    // age the position. The throw goes to this point even if the target moves during the clip.
    Engine::Task<Engine::Vector3> targetWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    run.targetPosition = co_await targetWait;

    player.StopBasicAttack();
    // Placed in the hand while still inactive, so that it first appears there.
    SkillRun::HoldInHand(player, *dynamite);
    SkillRun::TraceCast(*this, kName);
    SkillRun::PlayClip(player, clip);
    // Enabling the instance also clears its handed-out mark, which had reserved it during the
    // waits above. OnExecute ignores a release that comes before this.
    dynamite->SetActive(true);

    // Covers the whole clip plus the extra time: 0.5 with a clip of 1.2 holds the queue for 1.7.
    // The basic attack resumes only after that.
    co_await Engine::Delay(actionDuration + SkillRun::ClipLength(clip), token);
    UnSubscribe();
    player.StartBasicAttack();
}

// Does nothing without a current run, after a first release, or when the dynamite is gone or
// inactive.
void DynamiteAction::OnExecute() {
    Run* run = _run;
    if (!run || run->released) return;
    Engine::GameObject* dynamite = run->dynamite.Get();
    Behaviours::DynamiteBehaviour* behaviour = run->dynamiteBehaviour.Get();
    if (!dynamite || !behaviour || !dynamite->ActiveSelf()) return;
    // Set before the throw, so that a second release in the same run cannot throw again.
    run->released = true;
    // Must precede the motion, so that the dynamite flies in the world and not along with the
    // hand.
    SkillRun::ReleaseIntoWorld(*dynamite);
    behaviour->RotateSelf(run->targetPosition, speed);
    behaviour->SelfExecute(run->targetPosition, speed);
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
