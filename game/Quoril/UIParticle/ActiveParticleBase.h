#pragma once
#include <memory>

#include "Quoril/UIParticle/ParticleType.h"
#include "Quoril/UIParticle/PositionData.h"
#include "core/Event.h"

namespace Engine {
class Camera;
class EffectGraph;
class ParticleSystem;
class RenderTexture;
}

namespace Quoril::UIParticle {

// One effect playing off screen: what it holds from the four pools. Always owned through
// std::shared_ptr (the manager keeps it alive while it gives everything back).
class ActiveParticleBase : public std::enable_shared_from_this<ActiveParticleBase> {
public:
    virtual ~ActiveParticleBase() = default;

    UIParticle::ParticleType ParticleType = UIParticle::ParticleType::PerkSelectionParticle;
    Engine::Camera* ActiveCamera = nullptr;
    Engine::EffectGraph* ActiveParticle = nullptr;
    Engine::RenderTexture* ActiveRenderTexture = nullptr;
    // Raised when the effect is to give everything back; the manager listens.
    Engine::Event<ActiveParticleBase&> BackToPoolAll;
    UIParticle::PositionData PositionData;
    Engine::ParticleSystem* ActiveLegacyParticle = nullptr;
    bool IsLegacyParticle = false;
};

}  // namespace Quoril::UIParticle
