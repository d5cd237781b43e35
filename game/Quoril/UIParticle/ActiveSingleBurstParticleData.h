#pragma once
#include <memory>
#include <vector>

#include "Quoril/UIParticle/ActiveParticleBase.h"

namespace Engine {
class Scene;
}

namespace Quoril::UIParticle {

// One single-use burst: it keeps what it holds for ParticleDuration seconds of scaled game
// time from its creation and then raises BackToPoolAll, whether or not anything still shows it.
class ActiveSingleBurstParticleData : public ActiveParticleBase {
public:
    // Starts the burst's timer, owned by owner (the tasks of a scene end with it).
    static std::shared_ptr<ActiveSingleBurstParticleData> Create(float particleDuration, Engine::Scene* owner);

    float ParticleDuration = 1.f;
    // Later bursts of the same type, while this one is the type's registered burst.
    std::vector<std::shared_ptr<ActiveSingleBurstParticleData>> OderParticles;

private:
    explicit ActiveSingleBurstParticleData(float particleDuration) : ParticleDuration(particleDuration) {}
    void StartTimer(Engine::Scene* owner);
};

}  // namespace Quoril::UIParticle
