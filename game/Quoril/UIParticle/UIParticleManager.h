#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Quoril/UIParticle/ActiveParticleData.h"
#include "Quoril/UIParticle/ActiveSingleBurstParticleData.h"
#include "Quoril/UIParticle/CamerePoolController.h"
#include "Quoril/UIParticle/ParticleAdditionData.h"
#include "Quoril/UIParticle/ParticleData.h"
#include "Quoril/UIParticle/ParticlePoolController.h"
#include "Quoril/UIParticle/PositionController.h"
#include "Quoril/UIParticle/RenderTexturePoolController.h"
#include "core/Component.h"
#include "core/Event.h"

namespace Engine {
class GameObject;
class RenderTexture;
}

namespace Quoril::UIParticle {

// Renders particle effects off screen for UI elements: each effect plays at a free world slot,
// a camera at that slot draws it into a render texture, and the element shows the texture. One
// shared effect per type serves every element that shows it; a single-use request gets a burst
// of its own that gives everything back after its duration. The effects and their cameras sit
// on EffectLayer, which the game's cameras must leave out. Lives on its own object template,
// created by the root scope and kept across scene loads.
class UIParticleManager : public Engine::Component {
public:
    static constexpr int EffectLayer = 5;
    static uint32_t EffectLayerMask() { return 1u << EffectLayer; }
    // Puts the object and everything under it on EffectLayer.
    static void MoveToEffectLayer(Engine::GameObject& object);

    Engine::TemplateRef cameraTemplate;
    std::vector<ParticleData> particleData;

    template <class V>
    void VisitFields(V& v) {
        v("cameraTemplate", cameraTemplate);
        v("particleData", particleData);
    }

    UIParticleManager();
    ~UIParticleManager() override;
    void Awake() override;

    // Starts or joins an effect and returns the texture to show; null (and logged, once per
    // type) when the type has no entry, or when the effect could not be made.
    Engine::RenderTexture* Activate(ParticleType type, const ParticleAdditionData& data);
    // Ends the element's use; the flag has no effect.
    void DeActivate(bool unused, ParticleType type, const ParticleAdditionData& data);
    // Gives back everything the effect holds (its BackToPoolAll raises it).
    void BackToPoolAll(ActiveParticleBase& effect);

    // Raised with a texture just before it goes back to the pool, so whoever shows it lets go.
    Engine::Event<Engine::RenderTexture*> particleReturned;

    // What is registered now, for tools and tests.
    const ActiveParticleData* SharedEffect(ParticleType type) const;
    const ActiveSingleBurstParticleData* RegisteredBurst(ParticleType type) const;
    const CamerePoolController& Cameras() const { return *_cameraPoolController; }
    const RenderTexturePoolController& Textures() const { return *_renderTexturePoolController; }
    const ParticlePoolController& Particles() const { return *_particlePoolController; }
    const PositionController& Positions() const { return *_positionController; }

private:
    void CreatePools();
    const ParticleData* FindData(ParticleType type);
    void PrepareParticleSetup(ActiveParticleBase& effect, const ParticleData& data);
    void Release(ActiveParticleBase& effect);
    void Subscribe(ActiveParticleBase& effect);
    void ForgetBurst(const ActiveSingleBurstParticleData& burst);

    std::map<ParticleType, std::shared_ptr<ActiveParticleData>> _activeParticlePool;
    std::map<ParticleType, std::shared_ptr<ActiveSingleBurstParticleData>> _activeSingleBurstParticles;
    std::unique_ptr<CamerePoolController> _cameraPoolController;
    std::unique_ptr<RenderTexturePoolController> _renderTexturePoolController;
    std::unique_ptr<ParticlePoolController> _particlePoolController;
    std::unique_ptr<PositionController> _positionController;
    std::set<ParticleType> _reportedMissing;
};

}  // namespace Quoril::UIParticle
