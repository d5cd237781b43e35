/*
 * Runs an enemy from activation to death. Initialize starts a walk task that hands over to an
 * attack loop, and both watch one cancellation source that EndLifetime cancels. The loop only
 * plays the attack clip; the strike happens when the clip's events come back through the relay to
 * the weapon. GetDamage lowers the health and at zero starts Death, which ends those tasks,
 * reports to the wave controller, waits for the death clip and deactivates the object. Injection
 * must come before Initialize, because the walk reads the player's position.
 */
#include "Scripts/GamePlay/Character/Enemy.h"

#include <utility>

#include "Scripts/GamePlay/Character/CombatClips.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Controllers/VfxHelper.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "content/ComponentRegistry.h"
#include "nav/NavAgent.h"
#include "physics/Rigidbody2D.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(Enemy, "Enemy");

void Enemy::Inject(Engine::IObjectResolver& resolver) {
    Character::Inject(resolver);
    InjectDependencies(resolver.Resolve<Player>(), resolver.Resolve<Controllers::VfxHelper>());
}

void Enemy::InjectDependencies(Player& player, Controllers::VfxHelper& vfxHelper) {
    _player = &player;
    _vfxHelper = &vfxHelper;
}

void Enemy::Awake() {
    Character::Awake();
    _agent = gameObject().GetComponent<Engine::NavAgent>();
    _rb = gameObject().GetComponent<Engine::Rigidbody2D>();
    const std::string user = "Enemy \"" + gameObject().Name() + "\"";
    std::shared_ptr<Engine::AnimationClip> idleClip, walkClip;
    if (const SO::EnemyAnimHolder* clips = enemyAnimHolder.Get()) {
        idleClip = CombatClips::Find(clips->idle, user);
        walkClip = CombatClips::Find(clips->walk, user);
        _attackClip = CombatClips::Find(clips->attack, user);
        _deathClip = CombatClips::Find(clips->death, user);
    }
    // Without an animator the system stays null, which is why later uses test it first.
    if (Engine::Animator* a = animator.Get()) _animationSystem = std::make_unique<AnimationSystem>(*a, idleClip, walkClip);
    SetCharacterType(CharacterType::Enemy);
}

// Undoes what an earlier Death left on a reused enemy: the agent may move again, the dead flags
// clear and the health returns to baseHealth.
void Enemy::OnEnable() {
    if (Engine::NavAgent* agent = _agent.Get()) agent->SetStopped(false);
    _isDeath = false;
    if (_animationSystem) _animationSystem->SetDead(false);
    // The type passed is the side the weapon hurts, not the side that carries it.
    if (Behaviours::Weapon* w = weapon.Get()) w->Initialize(GetObjectPool(), CharacterType::Player);
    _currentHealth = baseHealth;
    if (EnemyAnimationEventHandler* relay = enemyAnimationEventHandler.Get()) {
        _basicAttackListener = relay->OnBasicAttack.Add([this] { OnBasicAttack(); });
        _startAttackListener = relay->OnStartAttack.Add([this] { OnStartAttack(); });
    }
    Character::OnEnable();
}

void Enemy::OnDisable() {
    _basicAttackListener.Dispose();
    _startAttackListener.Dispose();
    // An enemy taken off the field some other way than its death must not go on walking or
    // attacking from the pool.
    EndLifetime();
    Character::OnDisable();
}

void Enemy::OnDestroy() {
    EndLifetime();
    if (_animationSystem) _animationSystem->Dispose();
}

// The source is moved out and the member emptied before Cancel, so code that runs during the
// cancellation finds no live source and a nested call returns at once.
void Enemy::EndLifetime() {
    if (!_enemyLifetimeCancellationTokenSource) return;
    Engine::CancellationTokenSource old = std::move(*_enemyLifetimeCancellationTokenSource);
    _enemyLifetimeCancellationTokenSource.reset();
    if (!old.IsCancellationRequested()) old.Cancel();
    old.Dispose();
}

void Enemy::Initialize(Controllers::WaveController* waveController) {
    EndLifetime();
    _enemyLifetimeCancellationTokenSource.emplace();
    MoveToPlayer(_enemyLifetimeCancellationTokenSource->Token()).Forget();
    _waveController = waveController;
}

// The aim point lies 0.7 above the body: a body at (2, 1) gives (2, 1.7, 0).
Engine::Vector3 Enemy::Position() const {
    Engine::Vector2 p = _rb ? _rb->Position() : transform().Position().XY();
    return {p.x, p.y + 0.7f, 0.f};
}

Engine::Task<> Enemy::MoveToPlayer(Engine::CancellationToken token) {
    _walking = true;
    if (_animationSystem) _animationSystem->Walk().Forget();
    Engine::NavAgent* agent = _agent.Get();
    if (agent) {
        const Engine::Vector3 target = _player->transform().Position();
        agent->stoppingDistance = range;
        agent->speed = moveSpeed;
        agent->updateRotation = false;
        agent->SetDestination(target);
    }
    try {
        co_await Engine::Delay(0.5, token);
        // Named, so the condition is not a temporary of the co_await expression.
        auto arrived = Engine::WaitUntil(
            [this] {
                Engine::NavAgent* a = _agent.Get();
                // A vanished agent counts as arrived, so the wait cannot hang on it.
                return !a || a->HasReachedDestination();
            },
            token);
        co_await arrived;
    } catch (const Engine::OperationCanceled&) {
        _walking = false;
        co_return;
    }
    _walking = false;
    if (_animationSystem) _animationSystem->Idle().Forget();
    // The attack loop gets the walk's token, so one EndLifetime call stops whichever of the two is
    // running.
    StartAttack(token).Forget();
}

Engine::Task<> Enemy::StartAttack(Engine::CancellationToken token) {
    _attacking = true;
    try {
        while (!_player->IsDeath() && !token.IsCancellationRequested()) {
            if (_animationSystem) _animationSystem->PlayOneShot(_attackClip, 0.f, true).Forget();
            co_await Engine::Delay(attakTimeRate, token);
        }
    } catch (const Engine::OperationCanceled&) {
        // The enemy died.
    }
    _attacking = false;
}

void Enemy::OnStartAttack() {
    if (Behaviours::Weapon* w = weapon.Get()) w->OnAttackStart();
}

void Enemy::OnBasicAttack() {
    if (Behaviours::Weapon* w = weapon.Get()) w->OnAttack(_player.Get(), damage);
}

void Enemy::GetDamage(float damageIn, const Engine::TemplateRef& floatingText) {
    if (IsDeath()) return;
    const float before = _currentHealth;
    _currentHealth -= damageIn;
    // With baseHealth 10 and 4 health left, a hit of 3 sets the fill to 0.1; a further hit of 3
    // gives -0.2, which SetFill clamps to 0.
    if (HealthBarController* bar = healthBarController.Get()) bar->SetFill((before - damageIn) / baseHealth);
    if (_currentHealth <= 0.f) {
        // Set before Death starts, so a later hit returns at the top and the death is not reported
        // twice.
        _isDeath = true;
        Death().Forget();
    }
    Character::GetDamage(damageIn, floatingText);
}

Engine::Task<> Enemy::Death() {
    if (Engine::NavAgent* agent = _agent.Get()) agent->SetStopped(true);
    if (HealthBarController* bar = healthBarController.Get()) bar->Hide();
    EndLifetime();
    if (_waveController) _waveController->EnemyDeath(this);
    const Engine::Vector3 smokeAt = transform().Position() + Engine::Vector3{0.f, 0.2f, 0.f};
    _vfxHelper->SmokeParticle(smokeAt).Forget();
    if (_animationSystem) {
        Engine::Task<> clip = _animationSystem->PlayOneShot(_deathClip, 0.5f, false);
        _animationSystem->SetDead(true);
        co_await clip;
    }
    // A clip 2.2 seconds long gives a wait of 2 seconds, and a missing clip gives none.
    co_await Engine::Delay(_deathClip ? _deathClip->Length() / 1.1f : 0.f);
    gameObject().SetActive(false);
    if (_animationSystem) _animationSystem->InterruptOneShot();
}

}  // namespace Gameplay::Character
