#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Character/Character.h"
#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/IDamageable.h"
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "Scripts/GamePlay/Character/PlayerStatsCanvas.h"
#include "Scripts/GamePlay/Character/SkillPlacementInfo.h"
#include "Scripts/GamePlay/Character/SkillPositionData.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "bus/MessageInterfaces.h"
#include "core/Subscription.h"
#include "core/Event.h"
#include "physics/Collision2D.h"
#include "render/ParticleSystem.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Gameplay::Models {
class PlayerRuntimeData;
class PlayerStaticData;
}  // namespace Gameplay::Models
namespace Gameplay::Controllers {
class WaveController;
}
namespace Gameplay::SO {
class ItemAction;
}

namespace Gameplay::Character {

class Enemy;

// The player's character. It attacks its target on its own once per attack time (the attack
// clip's "OnAttackStart" makes the weapon strike), collects the items that reach its trigger and
// runs their actions strictly one after another, takes hits (health, bar, defence text) and dies
// with its clip and the lost message, walks while the background scrolls, and offers the skills
// their anchors, a target point and a way to pause the attack.
class Player : public Character, public IDamageable, public Engine::ITriggerHandler2D {
public:
    // Where a skill looks when no enemy is within reach.
    static constexpr Engine::Vector3 NoTarget{-99.f, -99.f, -99.f};

    SkillPositionData skillPositionData;
    Engine::Handle<PlayerAnimationEventHandler> eventHandler;
    std::string idle;
    std::string walk;
    // Its "OnAttackStart" event is where the hit lands.
    std::string basicAttack;
    std::string death;
    std::vector<SkillPlacementInfo> tankPlacementPoints;
    Engine::Handle<Engine::ParticleSystem> runParticle;

    Player();
    ~Player() override;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Engine::IAsyncPublisher<Messages::GameFailMessage>* gameFailAsyncPublisher,
                          Engine::IPublisher<Messages::GameFailMessage>* gameFailPublisher,
                          Models::PlayerRuntimeData* playerRuntimeData, Models::PlayerStaticData* playerStaticData,
                          Engine::IObjectResolver* objectResolver, Controllers::WaveController* waveController,
                          Engine::ISubscriber<Messages::MovementMessage>* movementSubscriber);
    // The level's won message, heard on both channels: once the level is won, a death loses nothing.
    void InjectWinSubscribers(Engine::ISubscriber<Messages::GameWinMessage>* winSubscriber,
                              Engine::IAsyncSubscriber<Messages::GameWinMessage>* winAsyncSubscriber);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Engine::Collider2D& other) override;

    // IDamageable
    void GetDamage(float damage, const Engine::TemplateRef& floatingText) override;
    Engine::Vector3 Position() const override;
    ::Gameplay::Character::CharacterType CharacterType() const override { return Character::CharacterType(); }

    // For the skills.
    Engine::Vector3 SkillTargetPosition();
    void StopBasicAttack();
    void StartBasicAttack();
    SkillPlacementInfo* GetTankPlacementInfo();
    SkillPositionData& GetSkillPositionData() { return skillPositionData; }
    EffectHelper* GetEffectHelper() const { return _effectHelper.Get(); }
    void UpdateCanvas();

    // Queues an item's action and starts the runner unless one is still running.
    void CollectItemAction(SO::ItemAction* action);
    void PlayAttackAnim();
    void FindClosestTarget();

    Enemy* TargetEnemy() const;
    void SetTargetEnemy(Enemy* enemy);
    bool IsAttacking() const;
    size_t QueuedActionCount() const { return _itemStack.size(); }
    const Engine::TaskBase& ItemExecutionTask() const { return _itemExecutionTask; }
    Models::PlayerRuntimeData* RuntimeData() const { return _playerRuntimeData; }
    PlayerStatsCanvas* StatsCanvas() const { return _playerStatsCanvas.Get(); }
    bool HeardLevelWon() const { return _levelWon; }

    template <class V>
    void VisitFields(V& v) {
        Character::VisitFields(v);
        v("skillPositionData", skillPositionData);
        v("eventHandler", eventHandler);
        v("idle", idle);
        v("walk", walk);
        v("basicAttack", basicAttack);
        v("death", death);
        v("tankPlacementPoints", tankPlacementPoints);
        v("runParticle", runParticle);
    }

private:
    void OnBasicAttack();
    void OnMovement(const Messages::MovementMessage& message);
    void StartRun();
    void StopRun();
    void ReleaseAttackSource();
    Engine::Task<> StartAttack(Engine::CancellationToken token);
    Engine::Task<> ExecuteActions();
    void RecoverFromFaultedAction(SO::ItemAction& action);
    void ObserveRunnerFault();
    Engine::Task<> DamageFlow(float damageIn, Engine::TemplateRef floatingText);
    Engine::Task<> CreateFloatingDefTxt(float defenceAmount);
    Engine::Task<> Death();
    void MakeAnimationSystem();
    // A player works only with the run's stats and the level's channels its scope gives it.
    void RequireInjected() const;

    Engine::IAsyncPublisher<Messages::GameFailMessage>* _gameFailAsyncPublisherPublisher = nullptr;
    Engine::IPublisher<Messages::GameFailMessage>* _gameFailPublisherPublisher = nullptr;
    Models::PlayerRuntimeData* _playerRuntimeData = nullptr;
    Models::PlayerStaticData* _playerStaticData = nullptr;
    Engine::IObjectResolver* _objectResolver = nullptr;
    Engine::Handle<Controllers::WaveController> _waveController;
    Engine::ISubscriber<Messages::MovementMessage>* _movementSubscriber = nullptr;
    Engine::ISubscriber<Messages::GameWinMessage>* _winSubscriber = nullptr;
    Engine::IAsyncSubscriber<Messages::GameWinMessage>* _winAsyncSubscriber = nullptr;

    Engine::Handle<EffectHelper> _effectHelper;
    std::deque<SO::ItemAction*> _itemStack;
    Engine::TaskBase _itemExecutionTask;
    Engine::Handle<Enemy> _targetEnemy;
    Engine::CancellationTokenSource _actionCancellationTokenSource;
    Engine::Handle<PlayerStatsCanvas> _playerStatsCanvas;
    std::optional<Engine::CancellationTokenSource> _attackCancellationTokenSource;

    std::shared_ptr<Engine::AnimationClip> _idleClip, _walkClip, _basicAttackClip, _deathClip;
    Engine::Subscription _attackStartedListener;
    Engine::Subscription _armorChangedListener;
    Engine::Subscription _movementSubscription;
    Engine::Subscription _winSubscription;
    Engine::Subscription _winAsyncSubscription;
    bool _isRunning = false;
    bool _levelWon = false;
    bool _actionRunning = false;
    bool _actionStoppedAttack = false;
};

}  // namespace Gameplay::Character
