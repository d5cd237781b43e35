#pragma once
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Game::Reusable {
class ObjectPool;
}
namespace Gameplay::Controllers {
class WaveController;
}

namespace Gameplay::Behaviours {

// The thrown snake: it hops onto its target and, for its life from the landing on, turns toward
// the closest enemy and throws a knife at it every tick; then it shrinks away into the pool.
class SnakeBehaviour : public Engine::Component, public Engine::IInjectable {
public:
    Engine::TemplateRef knifePrefab;
    Engine::Handle<Engine::GameObject> model;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependency(Game::Reusable::ObjectPool* pool, Controllers::WaveController* waveController);
    void OnEnable() override;
    void OnDisable() override;

    void Initialize(float damageIn, float timeRate, float lifeTime);
    // Hops to two units above the target; the hop lasts the distance to the target itself / speed.
    void SelfExecute(Engine::Vector3 target, float speed);
    Engine::Task<> Execute();
    void RotateToTarget(Engine::Vector3 target);

    float Damage() const { return damage; }

    template <class V>
    void VisitFields(V& v) {
        v("knifePrefab", knifePrefab);
        v("model", model);
    }

private:
    Engine::Task<> ThrowKnife(Engine::Vector3 direction);

    Engine::Handle<Game::Reusable::ObjectPool> _pool;
    Engine::Handle<Controllers::WaveController> _waveController;
    float damage = 1.f;
    float _timeRate = 0.f;
    float _lifeTime = 0.f;
};

}  // namespace Gameplay::Behaviours
