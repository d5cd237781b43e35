#pragma once
#include <optional>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "render/ParticleSystem.h"
#include "serialization/TemplateRef.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Game::Reusable {
class ObjectPool;
}
namespace Gameplay::Controllers {
class WaveController;
}
namespace Gameplay::Character {
struct SkillPlacementInfo;
}

namespace Gameplay::Behaviours {

// The summoned elephant tank: it stands on one of the hero's tank slots, shells the closest enemy
// once per time rate until its lifetime is over, frees its slot and shrinks back into the pool.
class ElephantTank : public Engine::Component, public Engine::IInjectable {
public:
    Engine::Handle<Engine::ParticleSystem> onFireParticle;
    Engine::Handle<Engine::GameObject> spawnPoint;
    // Its template carries the exploding shell behaviour.
    Engine::TemplateRef bulletPrefab;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Controllers::WaveController* waveController, Game::Reusable::ObjectPool* objectPool);
    void OnEnable() override;
    void OnDisable() override;

    // The slot must outlive the tank (it belongs to the player of the same level).
    void Initialize(Character::SkillPlacementInfo* placementInfo, float lifetime, float damage, float timeRate,
                    float speed);
    // Grows in, then starts firing.
    void Execute();
    Engine::Task<> StartProjectiling(Engine::CancellationToken token);
    void StopProjectiling();

    bool IsFiring() const { return _cancellationTokenSource && !_cancellationTokenSource->IsCancellationRequested(); }
    int ShotsFired() const { return _shotsFired; }
    Character::SkillPlacementInfo* PlacementInfo() const { return _skillPlacementInfo; }

    template <class V>
    void VisitFields(V& v) {
        v("onFireParticle", onFireParticle);
        v("spawnPoint", spawnPoint);
        v("bulletPrefab", bulletPrefab);
    }

private:
    Engine::Task<> Fire(Engine::Vector3 target);
    void ReleaseSlot();
    void DisposeSource();

    Engine::Handle<Controllers::WaveController> _waveController;
    Engine::Handle<Game::Reusable::ObjectPool> _objectPool;
    Character::SkillPlacementInfo* _skillPlacementInfo = nullptr;
    float _lifetime = 3.f;
    float _damage = 1.f;
    float _timeRate = 1.f;
    float _speed = 4.f;
    int _shotsFired = 0;
    std::optional<Engine::CancellationTokenSource> _cancellationTokenSource;
};

}  // namespace Gameplay::Behaviours
