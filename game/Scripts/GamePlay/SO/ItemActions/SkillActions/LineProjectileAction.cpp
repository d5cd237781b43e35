/*
 * Runs a throw in two halves that meet in the Run record. ExecuteAsync takes a projectile from the
 * pool, waits for the clip slot and a target, puts the projectile in the hand and plays the clip;
 * OnExecute, called by the clip's event, lets it go and launches it. SetupAnimationHandler has to
 * come before each run, because a run that ends normally or finds no instance drops the
 * subscription.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LineProjectileAction.h"

#include <stdexcept>

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(LineProjectileAction, "LineProjectileAction");

namespace {
constexpr const char* kName = "LineProjectileAction";
}

void LineProjectileAction::CheckContent(const RecordCheck& check) const {
    check.Require(speed > 0.f, "speed", "must be above 0");
    check.Require(actionDuration >= 0.f, "actionDuration", "must not be negative");
    check.Require(!animationClip.empty(), "animationClip", "must name the player's throwing clip");
    check.Require(prefab.IsSet(), "prefab", "must name the projectile's template");
}

Engine::Task<> LineProjectileAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData,
                                                  Character::Player& player, Game::Reusable::ObjectPool* objectPool,
                                                  Engine::CancellationToken token) {
    (void)playerRuntimeData;
    // Lives in this coroutine's frame, so its address is good only while the run lasts.
    Run run;
    CurrentRun<Run> current(_run, run);
    const auto clip = SkillRun::Clip(animationClip, *this);
    if (!clip) throw std::runtime_error(std::string(kName) + " \"" + Id() + "\" has no clip to play");

    Engine::GameObject* obj = nullptr;
    // Awaited as a statement of its own, never inside a conditional expression.
    if (objectPool) {
        Engine::Task<Engine::GameObject*> take = objectPool->GetPooledObjectAsync(prefab);
        obj = co_await take;
    }
    if (!obj) {
        UnSubscribe();
        SkillRun::WarnNoInstance(*this, kName, prefab);
        co_return;
    }
    run.obj = obj;
    run.projectile = obj->GetComponent<Behaviours::ProjectTileIBase>();
    if (!run.projectile) throw std::runtime_error("\"" + prefab.AssetId() + "\" has no ProjectTileIBase");

    Engine::Task<> slot = SkillRun::WaitForClipSlot(player, clip, token);
    co_await slot;
    // The target is read after the clip wait, so the aim is still fresh when the clip starts.
    Engine::Task<Engine::Vector3> targetWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    run.targetPosition = co_await targetWait;

    player.StopBasicAttack();
    SkillRun::HoldInHand(player, *obj);
    obj->SetActive(true);
    SkillRun::TraceCast(*this, kName);
    SkillRun::PlayClip(player, clip);

    // A 1.2 second clip with an actionDuration of 0.3 keeps the basic attack stopped for 1.5
    // seconds.
    co_await Engine::Delay(SkillRun::ClipLength(clip) + actionDuration, token);
    player.StartBasicAttack();
    UnSubscribe();
}

void LineProjectileAction::OnExecute() {
    Run* run = _run;
    if (!run || run->released) return;
    Engine::GameObject* obj = run->obj.Get();
    Behaviours::ProjectTileIBase* projectile = run->projectile.Get();
    // An event that finds the projectile gone or inactive is ignored without using up the release.
    if (!obj || !projectile || !obj->ActiveSelf()) return;
    run->released = true;
    // Unparented before launch, or the hand's movement would carry the flight along.
    SkillRun::ReleaseIntoWorld(*obj);
    projectile->SelfLaunch(run->targetPosition, speed);
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
