/*
 * Runs a summoned thrower through a chain of steps: SelfExecute starts a hop, the hop's completion
 * starts Execute, and Execute alternates aiming and throwing with waits until it shrinks and
 * deactivates the object. Initialize has to come first, since the time rate starts at 0, which
 * Execute refuses. Each knife comes from the pool and receives the damage stored here.
 */
#include "Scripts/GamePlay/Behaviours/Allies/SnakeBehaviour.h"

#include <cmath>
#include <stdexcept>

#include "Scripts/GamePlay/Behaviours/Weapons/SnakeKnife.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "content/ComponentRegistry.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(SnakeBehaviour, "SnakeBehaviour");

namespace {
constexpr float kThrowRange = 5.f;
constexpr float kLift = 2.f;
constexpr float kShrinkTime = 0.5f;
}  // namespace

void SnakeBehaviour::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(&resolver.Resolve<Game::Reusable::ObjectPool>(),
                     &resolver.Resolve<Controllers::WaveController>());
}

void SnakeBehaviour::InjectDependency(Game::Reusable::ObjectPool* pool, Controllers::WaveController* waveController) {
    _pool = pool;
    _waveController = waveController;
}

// Execute leaves the object turned toward its last target and shrunk to scale 0, so a reused
// instance would start out invisible without this reset.
void SnakeBehaviour::OnEnable() {
    if (Engine::GameObject* m = model.Get()) m->SetActive(true);
    transform().SetRotation(0.f);
    transform().SetLocalScale(Engine::Vector3::One());
}

void SnakeBehaviour::OnDisable() { Engine::Tween::KillAll(transform()); }

void SnakeBehaviour::Initialize(float damageIn, float timeRate, float lifeTime) {
    damage = damageIn;
    _timeRate = timeRate;
    _lifeTime = lifeTime;
}

void SnakeBehaviour::SelfExecute(Engine::Vector3 target, float speed) {
    if (!(speed > 0.f)) throw std::invalid_argument("a snake's hop needs a speed above 0");
    // The lift is left out of the distance: from (0, 0) to a target at (6, 0) at speed 3 the hop
    // takes 2 seconds, though it ends at (6, 2).
    const float duration = Engine::Vector3::Distance(transform().Position(), target) / speed;
    Engine::Tween::Jump(transform(), target + Engine::Vector3{0.f, kLift, 0.f}, 1.f, 1, duration)
        .OwnedBy(*this)
        .OnComplete([this] { Execute().Forget(); });
}

Engine::Task<> SnakeBehaviour::Execute() {
    // A rate of zero would throw forever within one frame's worth of life.
    if (!(_timeRate > 0.f)) throw std::invalid_argument("a snake needs a time rate above 0");
    transform().SetRotation(0.f);
    // Only the waits count toward the life, not the time the pool takes to deliver a knife. A life
    // of 2 with a rate of 1 gives two rounds, at counts 0 and 1.
    float elapsed = 0.f;
    while (elapsed < _lifeTime) {
        if (Character::Enemy* enemy =
                _waveController ? _waveController->GetClosestTarget(transform().Position(), kThrowRange) : nullptr) {
            RotateToTarget(enemy->transform().Position());
            // Rotation comes first because the throw direction is read from the object's right
            // axis, which now points at the enemy.
            co_await ThrowKnife(Engine::Vector3(transform().Right()));
        }
        co_await Engine::Delay(_timeRate);
        elapsed += _timeRate;
    }
    Engine::Tween::Scale(transform(), 0.f, kShrinkTime).OwnedBy(*this).OnComplete([this] {
        gameObject().SetActive(false);
    });
}

void SnakeBehaviour::RotateToTarget(Engine::Vector3 target) {
    const Engine::Vector3 d = target - transform().Position();
    transform().SetRotation(std::atan2(d.y, d.x) * Engine::Mathf::Rad2Deg);
}

Engine::Task<> SnakeBehaviour::ThrowKnife(Engine::Vector3 direction) {
    if (!_pool) co_return;
    Engine::GameObject* knife = co_await _pool->GetPooledObjectAsync(knifePrefab);
    if (!knife) {
        Engine::Log::Warning("SnakeBehaviour \"" + gameObject().Name() + "\": the pool gave no instance of \"" +
                             knifePrefab.AssetId() + "\"; the throw is skipped");
        co_return;
    }
    knife->transform().SetParent(nullptr);
    // Read after the pool wait, so the knife starts where the snake is now, while its direction
    // was fixed before the wait.
    knife->transform().SetPosition(transform().Position());
    knife->transform().SetRotation(std::atan2(direction.y, direction.x) * Engine::Mathf::Rad2Deg);
    knife->SetActive(true);
    if (auto* behaviour = knife->GetComponent<SnakeKnife>()) behaviour->Initialize(damage, Character::CharacterType::Enemy);
}

}  // namespace Gameplay::Behaviours
