/*
 * Throws a pooled object in a spinning hop. ExecuteAsync fills a Run that lives in its own
 * coroutine frame: first the object and its projectile component, then the target and the
 * distance. OnExecute reaches that Run through _run, launches the object and lets the projectile
 * know when the flight starts and ends. A release is therefore possible only while ExecuteAsync is
 * still running.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/ThrowObjectAction.h"

#include <cmath>
#include <stdexcept>

#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "core/Random.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(ThrowObjectAction, "ThrowObjectAction");

namespace {
constexpr const char* kName = "ThrowObjectAction";
}

void ThrowObjectAction::CheckContent(const RecordCheck& check) const {
    // OnExecute divides the distance by speed, so 0 would give no finite flight time.
    check.Require(speed > 0.f, "speed", "must be above 0");
    check.Require(!animationClip.empty(), "animationClip", "must name the player's throwing clip");
    check.Require(objectPrefab.IsSet(), "objectPrefab", "must name the thrown object's template");
}

Engine::Task<> ThrowObjectAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                               Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    Run run;
    // Declared after run and so destroyed before it: _run is already null when the Run goes away.
    CurrentRun<Run> current(_run, run);
    const auto clip = SkillRun::Clip(animationClip, *this);
    if (!clip) throw std::runtime_error(std::string(kName) + " \"" + Id() + "\" has no clip to play");

    Engine::GameObject* object = nullptr;
    if (objectPool) {
        Engine::Task<Engine::GameObject*> take = objectPool->GetPooledObjectAsync(objectPrefab);
        object = co_await take.WithCancellation(token);
    }
    if (!object) {
        UnSubscribe();
        SkillRun::WarnNoInstance(*this, kName, objectPrefab);
        co_return;
    }
    run.instantiatedObject = object;
    run.projectTileIBase = object->GetComponent<Behaviours::ProjectTileIBase>();
    // An empty pool result only warns, but a template without the component is a content error and
    // throws.
    if (!run.projectTileIBase)
        throw std::runtime_error("\"" + objectPrefab.AssetId() + "\" has no ProjectTileIBase");

    Engine::Task<> slot = SkillRun::WaitForClipSlot(player, clip, token);
    co_await slot;
    Engine::Task<Engine::Vector3> targetWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    run.targetPosition = co_await targetWait;
    // Only the horizontal gap counts; height does not change the flight time.
    run.distance = std::fabs(player.Position().x - run.targetPosition.x);

    // Stopped after the waits, so the basic attack goes on while there is no target.
    player.StopBasicAttack();
    SkillRun::HoldInHand(player, *object);
    SkillRun::TraceCast(*this, kName);
    SkillRun::PlayClip(player, clip);
    object->SetActive(true);

    co_await Engine::Delay(SkillRun::ClipLength(clip), token);
    UnSubscribe();
    player.StartBasicAttack();
}

void ThrowObjectAction::OnExecute() {
    Run* run = _run;
    // The released flag makes a repeated event in the same run harmless, since _run stays set
    // until the run ends.
    if (!run || run->released) return;
    Engine::GameObject* object = run->instantiatedObject.Get();
    Behaviours::ProjectTileIBase* projectile = run->projectTileIBase.Get();
    if (!object || !projectile || !object->ActiveSelf()) return;
    run->released = true;
    SkillRun::ReleaseIntoWorld(*object);
    // With the player at x 2, the target at x 8 and speed 3, the distance is 6 and the flight
    // lasts 2 s; spin and hop share this duration and end together.
    const float duration = run->distance / speed;
    const float spin = Engine::Random::Range(720.f, 1440.f);
    Engine::Tween::Rotate(object->transform(), spin, duration, Engine::RotateMode::Full).SetEase(Engine::Ease::Linear);
    // The callback fires after the run may have ended, so it captures a handle and checks it again
    // on landing.
    Engine::Handle<Behaviours::ProjectTileIBase> flying = projectile;
    Engine::Tween::Jump(object->transform(), run->targetPosition, 1.f, 1, duration).OnComplete([flying] {
        if (Behaviours::ProjectTileIBase* p = flying.Get()) p->FlightEnded();
    });
    projectile->Launched();
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
