/*
 * Drives the player's auto-attack, reactions to the background scroll, item queue and death. The
 * attack loop only plays a clip; the clip's event calls OnBasicAttack, which strikes the target.
 * StartBasicAttack and StopBasicAttack switch that loop through one cancellation source, while
 * item actions run one after another under a second source that lasts until OnDestroy. Health and
 * the other stats live in the injected runtime data, so injection must come before waking. Damage
 * lowers the health there, and at zero Death publishes the failure unless the level was already
 * won.
 */
#include "Scripts/GamePlay/Character/Player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "Scripts/GamePlay/Character/CombatClips.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/IItemCollectable.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/FloatingTextBehaviour.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "Scripts/Utils/CultureInfo.h"
#include "Scripts/Utils/Extensions.h"
#include "Scripts/Utils/NumberFormat.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/Random.h"
#include "physics/Collider2D.h"
#include "physics/Rigidbody2D.h"
#include "tasks/Awaitables.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(Player, "Player");

namespace {

// The development key that makes the player attack once (the keyboard's X).
constexpr int kAttackKey = 27;

// Stat texts show whole numbers, truncated toward zero; out-of-range values saturate.
int Truncate(float value) {
    // Casting NaN to int is undefined, so it is turned into 0 first.
    if (std::isnan(value)) return 0;
    // The bound is 2 to the power 31, which a float holds exactly while INT_MAX does not fit one;
    // values below it can be cast. 12.9 becomes 12 and -12.9 becomes -12.
    if (value >= 2147483648.f) return INT_MAX;
    if (value <= -2147483648.f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

Player::Player() = default;

Player::~Player() = default;

void Player::Inject(Engine::IObjectResolver& resolver) {
    Character::Inject(resolver);
    InjectDependency(&resolver.Resolve<Engine::IAsyncPublisher<Messages::GameFailMessage>>(),
                     &resolver.Resolve<Engine::IPublisher<Messages::GameFailMessage>>(),
                     &resolver.Resolve<Models::PlayerRuntimeData>(), &resolver.Resolve<Models::PlayerStaticData>(),
                     &resolver, &resolver.Resolve<Controllers::WaveController>(),
                     &resolver.Resolve<Engine::ISubscriber<Messages::MovementMessage>>());
    InjectWinSubscribers(&resolver.Resolve<Engine::ISubscriber<Messages::GameWinMessage>>(),
                         &resolver.Resolve<Engine::IAsyncSubscriber<Messages::GameWinMessage>>());
}

// Stores the pointers without checking them. The publishers and the movement subscriber may be
// null and are tested before use, whereas the runtime data is demanded by RequireInjected.
void Player::InjectDependency(Engine::IAsyncPublisher<Messages::GameFailMessage>* gameFailAsyncPublisher,
                              Engine::IPublisher<Messages::GameFailMessage>* gameFailPublisher,
                              Models::PlayerRuntimeData* playerRuntimeData, Models::PlayerStaticData* playerStaticData,
                              Engine::IObjectResolver* objectResolver, Controllers::WaveController* waveController,
                              Engine::ISubscriber<Messages::MovementMessage>* movementSubscriber) {
    _gameFailAsyncPublisherPublisher = gameFailAsyncPublisher;
    _gameFailPublisherPublisher = gameFailPublisher;
    _playerRuntimeData = playerRuntimeData;
    _playerStaticData = playerStaticData;
    _objectResolver = objectResolver;
    _waveController = waveController;
    _movementSubscriber = movementSubscriber;
}

void Player::InjectWinSubscribers(Engine::ISubscriber<Messages::GameWinMessage>* winSubscriber,
                                  Engine::IAsyncSubscriber<Messages::GameWinMessage>* winAsyncSubscriber) {
    _winSubscriber = winSubscriber;
    _winAsyncSubscriber = winAsyncSubscriber;
}

void Player::MakeAnimationSystem() {
    if (Engine::Animator* a = animator.Get()) _animationSystem = std::make_unique<AnimationSystem>(*a, _idleClip, _walkClip);
}

void Player::RequireInjected() const {
    // The runtime data serves as the sign that injection took place; without this check its
    // absence would surface later as a null dereference, for example in OnEnable.
    if (!_playerRuntimeData)
        throw std::logic_error("Player \"" + gameObject().Name() + "\" was woken without the level's scope");
}

void Player::Awake() {
    RequireInjected();
    Character::Awake();
    _itemStack.clear();
    _effectHelper = gameObject().GetComponent<EffectHelper>();
    const std::string user = "Player \"" + gameObject().Name() + "\"";
    _idleClip = CombatClips::Find(idle, user);
    _walkClip = CombatClips::Find(walk, user);
    _basicAttackClip = CombatClips::Find(basicAttack, user);
    _deathClip = CombatClips::Find(death, user);
    // Must follow the clip lookups, because the system is built with the idle and walk clips.
    MakeAnimationSystem();
    SetCharacterType(CharacterType::Player);
    if (Behaviours::Weapon* w = weapon.Get()) w->Initialize(GetObjectPool(), CharacterType::Enemy);
    // A health bar of another type, or none, leaves this null, and the stat texts are then
    // skipped.
    _playerStatsCanvas = dynamic_cast<PlayerStatsCanvas*>(healthBarController.Get());
}

void Player::OnEnable() {
    RequireInjected();
    // OnDisable disposes the animation system, so enabling again rebuilds it from the clips that
    // Awake looked up.
    if (!_animationSystem || !_animationSystem->IsValid()) MakeAnimationSystem();
    if (PlayerAnimationEventHandler* relay = eventHandler.Get())
        _attackStartedListener = relay->OnAttackStarted.Add([this] { OnBasicAttack(); });
    _armorChangedListener = _playerRuntimeData->OnArmorChanged.Add([this] { UpdateCanvas(); });
    // One subscription however often the player is enabled.
    if (_movementSubscriber)
        _movementSubscription =
            _movementSubscriber->Subscribe([this](const Messages::MovementMessage& m) { OnMovement(m); });
    // The win is listened for on both the plain and the async channel, so the flag is set
    // whichever one carries the message.
    if (_winSubscriber)
        _winSubscription = _winSubscriber->Subscribe([this](const Messages::GameWinMessage&) { _levelWon = true; });
    if (_winAsyncSubscriber)
        _winAsyncSubscription = _winAsyncSubscriber->Subscribe(
            [this](const Messages::GameWinMessage&, Engine::CancellationToken) -> Engine::Task<> {
                _levelWon = true;
                return Engine::Task<>::Completed();
            });
    Character::OnEnable();
}

void Player::Start() {
    RequireInjected();
    // The armor listener reacts to changes only, so the texts need this first fill.
    UpdateCanvas();
    StartBasicAttack();
}

void Player::Update() {
    auto& keyboard = Engine::Application::Current().GetKeyboard();
    // The key plays the attack clip without touching the loop; the hit still waits for the clip's
    // event.
    if (keyboard.Present() && keyboard.WasPressedThisFrame(kAttackKey)) PlayAttackAnim();
}

void Player::OnDisable() {
    _attackStartedListener.Dispose();
    _armorChangedListener.Dispose();
    // Only the attack loop is cancelled here; item actions have their own source, which OnDestroy
    // cancels.
    ReleaseAttackSource();
    if (_animationSystem) _animationSystem->Dispose();
    Character::OnDisable();
}

void Player::OnDestroy() {
    if (!_actionCancellationTokenSource.IsCancellationRequested()) _actionCancellationTokenSource.Cancel();
    _actionCancellationTokenSource.Dispose();
    ReleaseAttackSource();
    ObserveRunnerFault();
    if (_animationSystem) _animationSystem->Dispose();
}

// --- targets and the auto-attack

Enemy* Player::TargetEnemy() const { return _targetEnemy.Get(); }

void Player::SetTargetEnemy(Enemy* enemy) { _targetEnemy = enemy; }

bool Player::IsAttacking() const {
    // Both tests are needed: StopBasicAttack leaves its cancelled source in the member, while
    // ReleaseAttackSource empties it.
    return _attackCancellationTokenSource && !_attackCancellationTokenSource->IsCancellationRequested();
}

void Player::FindClosestTarget() {
    _targetEnemy = _waveController->GetClosestTarget(transform().Position(), _playerRuntimeData->AttackRange);
}

void Player::PlayAttackAnim() {
    Enemy* target = _targetEnemy.Get();
    // A living target is kept even if another enemy has come closer; a new search happens once it
    // is gone or dead.
    if (!target || target->IsDeath()) {
        FindClosestTarget();
        target = _targetEnemy.Get();
    }
    // The target is tested again because the search may have found nobody.
    if (!target || target->IsDeath() || !_animationSystem) return;
    _animationSystem->PlayOneShot(_basicAttackClip, 0.f, true).Forget();
}

// Runs on the clip's event, some time after PlayAttackAnim chose the target. If the target has
// died meanwhile the strike lapses, with no new search. Damage is read at this moment, so a stat
// change during the swing counts.
void Player::OnBasicAttack() {
    Enemy* target = _targetEnemy.Get();
    if (!target || target->IsDeath()) return;
    if (Behaviours::Weapon* w = weapon.Get()) w->OnAttack(target, _playerRuntimeData->Damage);
}

void Player::ReleaseAttackSource() {
    if (!_attackCancellationTokenSource) return;
    Engine::CancellationTokenSource old = std::move(*_attackCancellationTokenSource);
    // Emptied before the cancel, so IsAttacking is already false for any code the cancellation
    // wakes.
    _attackCancellationTokenSource.reset();
    if (!old.IsCancellationRequested()) old.Cancel();
    old.Dispose();
}

void Player::StartBasicAttack() {
    // A dead player's attack stays stopped, whoever asks.
    if (IsDeath()) return;
    // An explicit start during an item action means there is no stopped attack left to restore, so
    // recovery from a fault will not start another.
    if (_actionRunning) _actionStoppedAttack = false;
    if (Behaviours::Weapon* w = weapon.Get()) w->SetVisiable(true);
    // Ends a loop that is still running, so repeated calls leave one loop rather than several
    // swinging side by side.
    ReleaseAttackSource();
    _attackCancellationTokenSource.emplace();
    StartAttack(_attackCancellationTokenSource->Token()).Forget();
}

void Player::StopBasicAttack() {
    if (IsDeath()) return;
    // Must come before the cancel below, after which IsAttacking would be false. A stop that finds
    // no running loop leaves the flag as it was.
    if (_actionRunning && IsAttacking()) _actionStoppedAttack = true;
    if (_attackCancellationTokenSource && !_attackCancellationTokenSource->IsCancellationRequested())
        _attackCancellationTokenSource->Cancel();
    if (Behaviours::Weapon* w = weapon.Get()) w->SetVisiable(false);
}

Engine::Task<> Player::StartAttack(Engine::CancellationToken token) {
    try {
        while (!token.IsCancellationRequested()) {
            PlayAttackAnim();
            // AttackTime is read on each round, so a changed value takes effect from the next
            // wait.
            co_await Engine::Delay(_playerRuntimeData->AttackTime, token);
        }
    } catch (const Engine::OperationCanceled&) {
        // Stopped by a skill, a scroll or the death.
    }
}

// Picks a point on the current or nearest enemy for a skill to aim at. Callers must compare the
// result with NoTarget, which is returned when no living enemy is found.
Engine::Vector3 Player::SkillTargetPosition() {
    Enemy* target = _targetEnemy.Get();
    if (!target || target->IsDeath()) {
        FindClosestTarget();
        target = _targetEnemy.Get();
    }
    if (!target || target->IsDeath()) return NoTarget;
    // The height varies from call to call: an enemy at y 2 gives a point between about 2.3 and
    // 2.8.
    const float h = Engine::Random::Range(0.3f, 0.8f);
    return target->transform().Position() + Engine::Vector3{0.f, h, 0.f};
}

// Returns the first free slot in list order, or null when none is free. The slot is not marked
// here, so until isFull is set a second call returns the same one.
SkillPlacementInfo* Player::GetTankPlacementInfo() {
    for (SkillPlacementInfo& slot : tankPlacementPoints)
        if (!slot.isFull) return &slot;
    return nullptr;
}

Engine::Vector3 Player::Position() const { return transform().Position() + Engine::Vector3{0.f, 0.7f, 0.f}; }

// Refreshes the four stat texts only; the bar's fill is set in DamageFlow.
void Player::UpdateCanvas() {
    PlayerStatsCanvas* canvas = _playerStatsCanvas.Get();
    if (!canvas) return;
    const Models::PlayerRuntimeData& stats = *_playerRuntimeData;
    canvas->UpdateAttack(Truncate(stats.Damage));
    canvas->UpdateCurrentHealtTxt(Truncate(stats.CurrentHealth));
    canvas->UpdateMaxHealt(Truncate(stats.MaxHealth));
    canvas->UpdateDefence(Truncate(stats.Armor));
}

// --- the background scroll

void Player::OnMovement(const Messages::MovementMessage& message) {
    if (message.IsMoving)
        StartRun();
    else
        StopRun();
}

void Player::StartRun() {
    // RecoverFromFaultedAction reads this flag so that a failed action does not restart the attack
    // in the middle of a scroll.
    _isRunning = true;
    if (Engine::ParticleSystem* p = runParticle.Get()) p->Play();
    StopBasicAttack();
    if (_animationSystem) _animationSystem->Walk().Forget();
}

void Player::StopRun() {
    _isRunning = false;
    if (Engine::ParticleSystem* p = runParticle.Get()) p->Stop();
    // Also makes the weapon visible again. For a dead player the call returns at once, so the end
    // of a scroll cannot revive the attack.
    StartBasicAttack();
    if (_animationSystem) _animationSystem->Idle().Forget();
}

// --- items

void Player::OnTriggerEnter2D(Engine::Collider2D& other) {
    IItemCollectable* item = other.gameObject().GetComponent<IItemCollectable>();
    // The collider may sit on a child object, so the object that owns its rigidbody is searched as
    // well.
    if (!item)
        if (Engine::Rigidbody2D* body = other.AttachedRigidbody())
            item = body->gameObject().GetComponent<IItemCollectable>();
    if (!item) return;
    ENGINE_TRACE("collect", {{"object", other.gameObject().Name()}});
    // Collecting comes first because it switches the item's collider off before the action is
    // queued; an item without an action is still collected.
    item->OnCollectedByPlayer(transform().Position());
    if (SO::ItemAction* action = item->CollectedItemAction()) CollectItemAction(action);
}

void Player::CollectItemAction(SO::ItemAction* action) {
    if (!action) return;
    _itemStack.push_back(action);
    // A runner that is still busy takes the new entry from the queue itself, which keeps actions
    // from overlapping.
    if (_itemExecutionTask.IsValid() && !_itemExecutionTask.IsDone()) return;
    // The old task's fault has to be read before the assignment below replaces that task. Entries
    // queued behind the failed action are still there: if A failed with B waiting, collecting C
    // runs B and then C.
    ObserveRunnerFault();
    // The runner and every skill run it starts belong to the player whoever collected the item,
    // so none of them outlives the player's level.
    Engine::Application::OwnerScope owner(Engine::Application::Current(), *this);
    _itemExecutionTask = ExecuteActions();
}

void Player::ObserveRunnerFault() {
    // A faulted action ends its runner and is not reported further.
    if (_itemExecutionTask.IsFaulted()) (void)_itemExecutionTask.Exception();
}

Engine::Task<> Player::ExecuteActions() {
    Engine::CancellationToken token = _actionCancellationTokenSource.Token();
    while (!_itemStack.empty() && !token.IsCancellationRequested()) {
        SO::ItemAction* action = _itemStack.front();
        // Removed before it runs, so an action that throws is not tried again by the next runner.
        _itemStack.pop_front();
        _actionRunning = true;
        // Cleared for each action, so recovery sees only a stop made during the current run.
        _actionStoppedAttack = false;
        try {
            action->SetupAnimationHandler(eventHandler.Get());
            action->SetResolver(_objectResolver);
            Engine::Task<> run = action->ExecuteAsync(*_playerRuntimeData, *this, Pool(), token);
            co_await run;
        } catch (const Engine::OperationCanceled&) {
            _actionRunning = false;
            // Cancellation drops the action's handlers but, unlike a fault, does not bring the
            // attack back.
            action->UnSubscribe();
            throw;
        } catch (...) {
            _actionRunning = false;
            RecoverFromFaultedAction(*action);
            throw;
        }
        _actionRunning = false;
    }
}

void Player::RecoverFromFaultedAction(SO::ItemAction& action) {
    // Only the broken run's own handlers go: another skill's run may still wait on the relay.
    action.UnSubscribe();
    // The attack returns only if it was stopped during this action and has not been restarted
    // since, the background is still and the player is active. During a scroll it is left to
    // StopRun.
    if (_actionStoppedAttack && !IsAttacking() && !_isRunning && IsActiveAndEnabled()) StartBasicAttack();
    _actionStoppedAttack = false;
}

// --- damage and death

void Player::GetDamage(float damage, const Engine::TemplateRef& floatingText) {
    if (IsDeath()) return;
    DamageFlow(damage, floatingText).Forget();
}

// The template is taken by value because the coroutine goes on after GetDamage has returned, when
// a reference could dangle.
Engine::Task<> Player::DamageFlow(float damageIn, Engine::TemplateRef floatingText) {
    Models::PlayerRuntimeData& stats = *_playerRuntimeData;
    const float armor = stats.Armor;
    stats.CurrentHealth -= damageIn;
    if (PlayerStatsCanvas* canvas = _playerStatsCanvas.Get()) canvas->UpdateCurrentHealtTxt(Truncate(stats.CurrentHealth));
    if (HealthBarController* bar = healthBarController.Get()) bar->SetFill(stats.CurrentHealth / stats.MaxHealth);
    // Works out the number for the defence text: 20 damage at armor 25 gives reduced 15 and
    // absorbed 5. The clamp keeps absorbed between 0 and the hit, so armor above 100 yields the
    // whole hit and negative armor yields 0.
    const float reduced = std::min(std::max(damageIn * (1.f - armor / 100.f), 0.f), damageIn);
    const float absorbed = damageIn - reduced;
    if (stats.CurrentHealth <= 0.f) {
        // Set before Death starts, so further hits return early and a second death task cannot
        // begin.
        _isDeath = true;
        Death().Forget();
    }
    // Awaited before the base call, so the defence text appears ahead of the damage text.
    co_await CreateFloatingDefTxt(absorbed);
    Character::GetDamage(damageIn, floatingText);
}

Engine::Task<> Player::CreateFloatingDefTxt(float defenceAmount) {
    // Written as a negation so that NaN is turned away along with amounts under 0.1.
    if (!(defenceAmount >= 0.1f)) co_return;
    Game::Reusable::ObjectPool* pool = Pool();
    if (!pool || !floatingTextHolder || !floatingTextHolder->defenceDamageTxt.IsSet()) co_return;
    Engine::GameObject* text = nullptr;
    try {
        // A failure to get the text object costs only this text; the exception is swallowed and
        // DamageFlow carries on to the base call.
        text = co_await pool->GetPooledObjectAsync(floatingTextHolder->defenceDamageTxt);
    } catch (const std::exception&) {
        co_return;
    }
    if (!text) co_return;
    text->SetActive(true);
    if (auto* behaviour = text->GetComponent<FloatingTextBehaviour>()) {
        // An amount of 5 reads "+5.0", and the invariant culture keeps the decimal point the same
        // on every system.
        behaviour->SetText("+" + Utils::NumberFormat::ToString(defenceAmount, "F1", Utils::CultureInfo::Invariant()),
                           NextNumberPosition());
    }
    // The short pause separates this text from the damage text that DamageFlow shows next.
    co_await Engine::Delay(0.05);
}

Engine::Task<> Player::Death() {
    // Ends the attack loop first, so it cannot start another attack clip over the death clip.
    ReleaseAttackSource();
    if (_animationSystem) {
        Engine::Task<> clip = _animationSystem->PlayOneShot(_deathClip, 0.5f, false);
        _animationSystem->SetDead(true);
        co_await clip;
    }
    co_await Engine::Delay(_deathClip ? _deathClip->Length() : 0.f);
    // The first outcome ends the level: a level already won is not lost afterwards.
    if (_levelWon) co_return;
    if (_gameFailAsyncPublisherPublisher) {
        Engine::Task<> published = _gameFailAsyncPublisherPublisher->PublishAsync(Messages::GameFailMessage{});
        // The async handlers are awaited before the plain message goes out below, so plain
        // subscribers hear of the failure last.
        co_await published;
    }
    if (_gameFailPublisherPublisher) _gameFailPublisherPublisher->Publish(Messages::GameFailMessage{});
}

}  // namespace Gameplay::Character
