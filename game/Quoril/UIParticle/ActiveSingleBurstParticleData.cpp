/*
 * Creates a burst together with a timer task that raises BackToPoolAll when the duration has
 * passed. The task holds a shared reference, so dropping the burst elsewhere does not cut it
 * short.
 */
#include "Quoril/UIParticle/ActiveSingleBurstParticleData.h"

#include "core/Application.h"
#include "tasks/Awaitables.h"
#include "tasks/Task.h"

namespace Quoril::UIParticle {

namespace {
// The timer holds the burst, so the burst outlives the bookkeeping that lists it.
Engine::Task<void> ReturnAfter(std::shared_ptr<ActiveSingleBurstParticleData> burst, double seconds) {
    co_await Engine::Delay(seconds);
    burst->BackToPoolAll.Invoke(*burst);
}
}  // namespace

std::shared_ptr<ActiveSingleBurstParticleData> ActiveSingleBurstParticleData::Create(float particleDuration,
                                                                                    Engine::Scene* owner) {
    std::shared_ptr<ActiveSingleBurstParticleData> burst(new ActiveSingleBurstParticleData(particleDuration));
    // The timer starts only once a shared_ptr owns the burst, because shared_from_this throws
    // without one.
    burst->StartTimer(owner);
    return burst;
}

void ActiveSingleBurstParticleData::StartTimer(Engine::Scene* owner) {
    // The scope must be open while the task starts, so that the task belongs to owner.
    Engine::Application::OwnerScope scope(Engine::Application::Current(), owner);
    ReturnAfter(std::static_pointer_cast<ActiveSingleBurstParticleData>(shared_from_this()), ParticleDuration).Forget();
}

}  // namespace Quoril::UIParticle
