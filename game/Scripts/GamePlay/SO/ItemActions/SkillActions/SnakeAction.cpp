/*
 * Runs one snake throw, from the hand to the target. ExecuteAsync waits for the clip slot and a
 * target, takes a snake from the pool, puts it in the hand and stores it in _snakeBehaviour while
 * the clip plays. OnExecute picks up that handle and _targetPosition to send the snake off, so the
 * two methods meet only through those fields. The basic attack stays stopped from the target read
 * until the final delay ends.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SnakeAction.h"

#include <stdexcept>

#include "Scripts/GamePlay/Behaviours/Allies/SnakeBehaviour.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "core/GameObject.h"
#include "di/Resolver.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(SnakeAction, "SnakeAction");

namespace {
constexpr const char* kName = "SnakeAction";
}

void SnakeAction::CheckContent(const RecordCheck& check) const {
    check.Require(!animationClip.empty(), "animationClip", "must name the player's throwing clip");
    check.Require(snakePrefab.IsSet(), "snakePrefab", "must name the snake template");
}

Engine::Task<> SnakeAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                         Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    // Drops a snake an earlier run never released, so a release during the waits below finds
    // nothing.
    _snakeBehaviour = nullptr;
    const auto clip = SkillRun::Clip(animationClip, *this);
    if (!clip) throw std::runtime_error(std::string(kName) + " \"" + Id() + "\" has no clip to play");
    co_await SkillRun::WaitForClipSlot(player, clip, token);
    _targetPosition = co_await SkillRun::WaitForTarget(player, Engine::PollTiming::EveryFrame, token);
    player.StopBasicAttack();
    Engine::GameObject* snake = objectPool ? co_await objectPool->GetPooledObjectAsync(snakePrefab) : nullptr;
    Behaviours::SnakeBehaviour* behaviour = snake ? snake->GetComponent<Behaviours::SnakeBehaviour>() : nullptr;
    // No pool, no instance and an instance without SnakeBehaviour all end here; the basic attack
    // was already stopped, so it must be restarted before leaving.
    if (!behaviour) {
        UnSubscribe();
        player.StartBasicAttack();
        SkillRun::WarnNoInstance(*this, kName, snakePrefab);
        co_return;
    }
    SkillRun::HoldInHand(player, *snake);
    SkillRun::TraceCast(*this, kName);
    snake->SetActive(true);
    SkillRun::PlayClip(player, clip);
    _snakeBehaviour = behaviour;
    behaviour->Initialize(damage, timeRate, lifeTime);
    if (_resolver) _resolver->InjectGameObject(*snake);
    // A clip of 1 s with the default actionTime of 0.5 holds the basic attack back for 1.5 s.
    co_await Engine::Delay(SkillRun::ClipLength(clip) + actionTime, token);
    player.StartBasicAttack();
}

void SnakeAction::OnExecute() {
    Behaviours::SnakeBehaviour* snake = _snakeBehaviour.Get();
    if (!snake || !snake->gameObject().ActiveSelf()) return;
    // Cleared before the launch, so a second release event returns at the check above.
    _snakeBehaviour = nullptr;
    SkillRun::ReleaseIntoWorld(snake->gameObject());
    snake->SelfExecute(_targetPosition, speed);
    UnSubscribe();
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
