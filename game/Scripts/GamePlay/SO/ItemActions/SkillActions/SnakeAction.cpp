#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SnakeAction.h"

#include "Scripts/GamePlay/Behaviours/Allies/SnakeBehaviour.h"
#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SummonRun.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "di/Resolver.h"
#include "serialization/RecordRegistry.h"
#include "tasks/Awaitables.h"

namespace Gameplay::SO::ItemActions::SkillActions {

ENGINE_REGISTER_RECORD(SnakeAction, "SnakeAction");

void SnakeAction::SetupAnimationHandler(Character::PlayerAnimationEventHandler* handler) {
    _animationEventHandler = handler;
    _onExecute.Dispose();
    if (handler) _onExecute = handler->OnExecuteSkillAction.Add([this] { OnExecute(); });
}

void SnakeAction::UnSubscribe() { _onExecute.Dispose(); }

Engine::Task<> SnakeAction::ExecuteAsync(Models::PlayerRuntimeData& playerRuntimeData, Character::Player& player,
                                         Game::Reusable::ObjectPool* objectPool, Engine::CancellationToken token) {
    (void)playerRuntimeData;
    SummonRun::TraceCast(*this, "SnakeAction");
    _snakeBehaviour = nullptr;
    try {
        _targetPosition = co_await SummonRun::WaitForTarget(player, Engine::PollTiming::EveryFrame, token);
        player.StopBasicAttack();
        Engine::GameObject* snake = objectPool ? co_await objectPool->GetPooledObjectAsync(snakePrefab) : nullptr;
        Behaviours::SnakeBehaviour* behaviour = snake ? snake->GetComponent<Behaviours::SnakeBehaviour>() : nullptr;
        if (!behaviour) {
            UnSubscribe();
            player.StartBasicAttack();
            SummonRun::WarnNoInstance(*this, snakePrefab.AssetId());
            co_return;
        }
        SummonRun::AttachToHand(player, *snake);
        snake->SetActive(true);
        const auto clip = SummonRun::Clip(*this, animationClip);
        if (Character::AnimationSystem* animation = player.GetAnimationSystem())
            animation->PlayOneShot(clip, 0.f, true).Forget();
        _snakeBehaviour = behaviour;
        behaviour->Initialize(damage, timeRate, lifeTime);
        if (_resolver) _resolver->InjectGameObject(*snake);
        co_await Engine::Delay((clip ? clip->Length() : 0.f) + actionTime, token);
    } catch (...) {
        // Only this run's own release leaves the relay; the player restores its attack itself.
        UnSubscribe();
        throw;
    }
    player.StartBasicAttack();
}

void SnakeAction::OnExecute() {
    Behaviours::SnakeBehaviour* snake = _snakeBehaviour.Get();
    if (!snake || !snake->gameObject().ActiveInHierarchy()) return;
    _snakeBehaviour = nullptr;
    snake->transform().SetParent(nullptr, true);
    snake->SelfExecute(_targetPosition, speed);
    UnSubscribe();
}

}  // namespace Gameplay::SO::ItemActions::SkillActions
