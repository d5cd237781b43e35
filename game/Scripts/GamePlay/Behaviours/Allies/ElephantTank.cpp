/*
 * Runs a placed tank that fires shells at the closest enemy in range until its lifetime is spent.
 * Initialize has to come before Execute, which starts the firing loop once the scale tween
 * completes. The loop is ended through its cancellation source, by StopProjectiling when time runs
 * out or by OnDisable when the object is put away, and both give the placement slot back.
 */
#include "Scripts/GamePlay/Behaviours/Allies/ElephantTank.h"

#include <stdexcept>
#include <utility>

#include "Scripts/GamePlay/Behaviours/SkillBehaviours/DynamiteBehaviour.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/SkillPlacementInfo.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "content/ComponentRegistry.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(ElephantTank, "ElephantTank");

namespace {
constexpr float kRange = 3.5f;
constexpr float kScaleTime = 0.3f;
}  // namespace

void ElephantTank::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(&resolver.Resolve<Controllers::WaveController>(),
                     &resolver.Resolve<Game::Reusable::ObjectPool>());
}

void ElephantTank::InjectDependency(Controllers::WaveController* waveController, Game::Reusable::ObjectPool* objectPool) {
    _waveController = waveController;
    _objectPool = objectPool;
}

void ElephantTank::OnEnable() {
    Engine::Tween::Scale(transform(), Engine::Vector3::One(), kScaleTime).OwnedBy(*this);
}

void ElephantTank::OnDisable() {
    DisposeSource();
    // Tweens are killed before the scale is reset, or a running one could write over it. The reset
    // also brings a tank shrunk to 0.1 back to full size for its next use.
    Engine::Tween::KillAll(transform());
    transform().SetLocalScale(Engine::Vector3::One());
    // A tank put away by anything but its own end would otherwise keep its slot for the level.
    ReleaseSlot();
}

void ElephantTank::Initialize(Character::SkillPlacementInfo* placementInfo, float lifetime, float damage,
                              float timeRate, float speed) {
    _skillPlacementInfo = placementInfo;
    _lifetime = lifetime;
    _damage = damage;
    _timeRate = timeRate;
    _speed = speed;
    _shotsFired = 0;
}

void ElephantTank::Execute() {
    Engine::Tween::Scale(transform(), Engine::Vector3::One(), kScaleTime).OwnedBy(*this).OnComplete([this] {
        // Cancels the loop of an earlier Execute, so that two do not fire side by side.
        DisposeSource();
        _cancellationTokenSource.emplace();
        StartProjectiling(_cancellationTokenSource->Token()).Forget();
    });
}

// Lifetime is counted in whole delays, and time spent awaiting Fire is left out. With a rate of 2
// and a lifetime of 5, elapsed goes 2, 4, 6, so the tank gets three chances to fire, the first at
// once, and stops after the third delay.
Engine::Task<> ElephantTank::StartProjectiling(Engine::CancellationToken token) {
    // A rate of zero would fire its whole lifetime within one frame.
    if (!(_timeRate > 0.f)) throw std::invalid_argument("a tank needs a time rate above 0");
    float elapsed = 0.f;
    try {
        while (!token.IsCancellationRequested()) {
            if (Character::Enemy* enemy =
                    _waveController ? _waveController->GetClosestTarget(transform().Position(), kRange) : nullptr)
                co_await Fire(enemy->transform().Position());
            co_await Engine::Delay(_timeRate, token);
            elapsed += _timeRate;
            if (elapsed >= _lifetime) StopProjectiling();
        }
    } catch (const Engine::OperationCanceled&) {
        // Put away mid-wait: the disable has already tidied up.
    }
}

// The target is a position held by value: the shell goes to where the enemy stood when picked,
// even if it moves or dies while the pool is awaited.
Engine::Task<> ElephantTank::Fire(Engine::Vector3 target) {
    if (!_objectPool) co_return;
    Engine::GameObject* shell = co_await _objectPool->GetPooledObjectAsync(bulletPrefab);
    if (!shell) {
        Engine::Log::Warning("ElephantTank \"" + gameObject().Name() + "\": the pool gave no instance of \"" +
                             bulletPrefab.AssetId() + "\"; the shot is skipped");
        co_return;
    }
    auto* behaviour = shell->GetComponent<DynamiteBehaviour>();
    if (behaviour) behaviour->damage = _damage;
    Engine::GameObject* from = spawnPoint.Get();
    // Placed before it is activated, so that the shell does not appear where it was last used.
    shell->transform().SetPosition(from ? from->transform().Position() : transform().Position());
    shell->SetActive(true);
    if (behaviour) behaviour->SelfExecute(target, _speed);
    ++_shotsFired;
    if (Engine::ParticleSystem* p = onFireParticle.Get()) p->Play();
    Engine::Tween::PunchScale(transform(), Engine::Vector3{0.3f, 0.3f, 0.f}, kScaleTime, 10, 1.f).OwnedBy(*this);
}

void ElephantTank::StopProjectiling() {
    if (_cancellationTokenSource && !_cancellationTokenSource->IsCancellationRequested())
        _cancellationTokenSource->Cancel();
    ReleaseSlot();
    Engine::Tween::Scale(transform(), Engine::Vector3{0.1f, 0.1f, 0.1f}, kScaleTime).OwnedBy(*this).OnComplete([this] {
        gameObject().SetActive(false);
    });
}

// Clearing the pointer makes a second call do nothing. StopProjectiling frees the slot before the
// shrink, and by the time OnDisable calls again another tank may have taken it.
void ElephantTank::ReleaseSlot() {
    if (_skillPlacementInfo) _skillPlacementInfo->isFull = false;
    _skillPlacementInfo = nullptr;
}

void ElephantTank::DisposeSource() {
    if (!_cancellationTokenSource) return;
    // Moved out first, so whatever runs during Cancel finds the member already empty.
    Engine::CancellationTokenSource old = std::move(*_cancellationTokenSource);
    _cancellationTokenSource.reset();
    // A tank put away mid-wait must not wake up and fire from the pool.
    if (!old.IsCancellationRequested()) old.Cancel();
    old.Dispose();
}

}  // namespace Gameplay::Behaviours
