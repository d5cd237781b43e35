/*
 * Sends a pooled object hopping from the player to the target, then waits out the action's
 * duration. The pool is asked first, so a run with no instance ends with a warning before it waits
 * for a target. After that the start and end points are fixed, and the tween moves the object
 * while the run counts its own delay. The object's projectile component is told when the hop is
 * over.
 */
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/JumpProjectileAction.h"

#include <cmath>

#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SkillRun.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(JumpProjectileAction, "JumpProjectileAction");

namespace {
constexpr const char* kName = "JumpProjectileAction";
}

void JumpProjectileAction::CheckContent(const RecordCheck& check) const {
    check.Require(actionDuration >= 0.f, "actionDuration", "must not be negative");
    check.Require(jumpDuration >= 0.f, "jumpDuration", "must not be negative");
    check.Require(prefab.IsSet(), "prefab", "must name the jumping object's template");
}

Engine::Task<> JumpProjectileAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData,
                                                  Character::Player& player, Game::Reusable::ObjectPool* objectPool,
                                                  Engine::CancellationToken token) {
    (void)playerRuntimeData;
    Engine::GameObject* object = nullptr;
    // Awaited as a statement of its own, never inside a conditional expression.
    if (objectPool) {
        Engine::Task<Engine::GameObject*> take = objectPool->GetPooledObjectAsync(prefab);
        object = co_await take;
    }
    if (!object) {
        SkillRun::WarnNoInstance(*this, kName, prefab);
        co_return;
    }
    Engine::Task<Engine::Vector3> targetWait = SkillRun::WaitForTarget(player, Engine::PollTiming::EveryPhysicsStep, token);
    const Engine::Vector3 end = co_await targetWait;

    const Engine::Vector3 start = player.Position();
    object->transform().SetPosition(start);
    // Only the x distance counts: from x 1 to x 7 at 0.5 the hop takes 6 * 0.5 = 3 seconds, and a
    // target straight above or below gives 0.
    const float duration = std::fabs(start.x - end.x) * jumpDuration;
    // The hop may outlast this run, so the callback keeps a handle and checks it on landing.
    Engine::Handle<Behaviours::ProjectTileIBase> projectile = object->GetComponent<Behaviours::ProjectTileIBase>();
    Engine::Tween::Jump(object->transform(), end, 1.f, 1, duration).OnComplete([projectile] {
        if (Behaviours::ProjectTileIBase* p = projectile.Get()) p->FlightEnded();
    });
    SkillRun::TraceCast(*this, kName);
    object->SetActive(true);

    co_await Engine::Delay(actionDuration, token);
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
