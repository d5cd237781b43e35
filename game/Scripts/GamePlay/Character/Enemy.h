#pragma once
#include <memory>
#include <optional>

#include "Scripts/GamePlay/Character/Character.h"
#include "Scripts/GamePlay/Character/ContentChecks.h"
#include "Scripts/GamePlay/Character/EnemyAnimHolder.h"
#include "Scripts/GamePlay/Character/EnemyAnimationEventHandler.h"
#include "Scripts/GamePlay/Character/IDamageable.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "core/Event.h"
#include "serialization/RecordRef.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Engine {
class NavAgent;
class Rigidbody2D;
}  // namespace Engine
namespace Gameplay::Controllers {
class WaveController;
class VfxHelper;
}  // namespace Gameplay::Controllers

namespace Gameplay::Character {

class Player;

// Every enemy kind. Taken from the pool by the level driver, injected, activated and started with
// Initialize: it walks to where the player stood when the walk began, stops at its range and
// attacks in a loop while the player lives; its weapon strikes on the attack clip's events. At
// zero health it reports its death, asks for a death smoke, plays its death clip and goes back to
// the pool.
class Enemy : public Character, public IDamageable {
public:
    Engine::RecordRef<SO::LootHolder> lootHolder;
    Engine::RecordRef<SO::EnemyAnimHolder> enemyAnimHolder;
    Engine::Handle<EnemyAnimationEventHandler> enemyAnimationEventHandler;
    float baseHealth = 10.f;
    float range = 1.5f;
    float moveSpeed = 1.5f;
    float attakTimeRate = 1.5f;
    float damage = 1.f;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependencies(Player& player, Controllers::VfxHelper& vfxHelper);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Initialize(Controllers::WaveController* waveController);

    // IDamageable
    void GetDamage(float damageIn, const Engine::TemplateRef& floatingText) override;
    Engine::Vector3 Position() const override;
    ::Gameplay::Character::CharacterType CharacterType() const override { return Character::CharacterType(); }

    SO::LootHolder* LootHolder() const { return lootHolder.Get(); }
    float CurrentHealth() const { return _currentHealth; }
    bool IsWalking() const { return _walking; }
    bool IsInAttackLoop() const { return _attacking; }
    Player* TargetPlayer() const { return _player.Get(); }

    template <class V>
    void VisitFields(V& v) {
        Character::VisitFields(v);
        v("lootHolder", lootHolder);
        v("enemyAnimHolder", enemyAnimHolder);
        v("enemyAnimationEventHandler", enemyAnimationEventHandler);
        v("baseHealth", baseHealth);
        RequireAboveZero(v, "baseHealth");
        v("range", range);
        v("moveSpeed", moveSpeed);
        v("attakTimeRate", attakTimeRate);
        v("damage", damage);
    }

private:
    Engine::Task<> MoveToPlayer(Engine::CancellationToken token);
    Engine::Task<> StartAttack(Engine::CancellationToken token);
    Engine::Task<> Death();
    void OnStartAttack();
    void OnBasicAttack();
    void EndLifetime();

    Engine::Handle<Player> _player;
    Controllers::VfxHelper* _vfxHelper = nullptr;
    float _currentHealth = 0.f;
    Engine::Handle<Engine::Rigidbody2D> _rb;
    Engine::Handle<Engine::NavAgent> _agent;
    Engine::Handle<Controllers::WaveController> _waveController;
    std::optional<Engine::CancellationTokenSource> _enemyLifetimeCancellationTokenSource;

    std::shared_ptr<Engine::AnimationClip> _attackClip, _deathClip;
    Engine::Subscription _startAttackListener;
    Engine::Subscription _basicAttackListener;
    bool _walking = false;
    bool _attacking = false;
};

}  // namespace Gameplay::Character
