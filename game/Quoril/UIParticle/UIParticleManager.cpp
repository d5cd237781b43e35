/*
 * Plays effects off screen and gives elements the texture to show. Activate either joins the
 * type's shared effect or starts a separate burst, and each new effect takes a slot, a camera, a
 * texture and an instance from the four pools. A shared effect ends when its last user leaves, a
 * burst when its timer runs out; both raise BackToPoolAll, which returns what they hold and
 * removes them from the registries. The registries list running effects by type, so one type can
 * have a shared effect and bursts together.
 */
#include "Quoril/UIParticle/UIParticleManager.h"

#include <algorithm>
#include <exception>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/Transform.h"
#include "render/Camera.h"
#include "render/EffectGraph.h"
#include "render/ParticleSystem.h"
#include "render/RenderTexture.h"

namespace Quoril::UIParticle {

// Children are moved as well, since the pooled cameras would otherwise miss the parts of an effect
// that sit on child objects.
void UIParticleManager::MoveToEffectLayer(Engine::GameObject& object) {
    object.SetLayer(EffectLayer);
    for (Engine::Transform* child : object.transform().Children()) MoveToEffectLayer(child->gameObject());
}

UIParticleManager::UIParticleManager() = default;
UIParticleManager::~UIParticleManager() = default;

void UIParticleManager::Awake() {
    gameObject().transform().SetPosition({-150.f, -150.f, 0.f});
    CreatePools();
}

void UIParticleManager::CreatePools() {
    // Awake and Activate both call this, so an element may ask for an effect before Awake has run.
    // A second call must not replace pools that have already lent things out.
    if (_cameraPoolController) return;
    _cameraPoolController = std::make_unique<CamerePoolController>(cameraTemplate, gameObject(), *this);
    _renderTexturePoolController = std::make_unique<RenderTexturePoolController>();
    _particlePoolController = std::make_unique<ParticlePoolController>(gameObject(), *this);
    _positionController = std::make_unique<PositionController>(gameObject(), *this);
    for (const ParticleData& data : particleData) {
        if (data.usesLegacySystem)
            _particlePoolController->AddLegacyTemplate(data.particleType, data.particleTemplate);
        else
            _particlePoolController->AddTemplate(data.particleType, data.particleTemplate);
    }
}

const ParticleData* UIParticleManager::FindData(ParticleType type) {
    for (const ParticleData& data : particleData)
        if (data.particleType == type) return &data;
    // insert reports true only the first time, so a missing type is logged once and not at each
    // request.
    if (_reportedMissing.insert(type).second)
        Engine::Log::Error("UIParticleManager: no particle data for " + ParticleTypeName(type) +
                           "; its elements show nothing");
    return nullptr;
}

// Returns the texture to show, or null when the type has no entry or its setup fails. Exceptions
// from the pools are logged here and do not reach the element.
Engine::RenderTexture* UIParticleManager::Activate(ParticleType type, const ParticleAdditionData& data) {
    CreatePools();
    const ParticleData* entry = FindData(type);
    if (!entry) return nullptr;
    try {
        if (!data.IsSingleUsage) {
            // Later users of a running type get the same texture, and no pool is touched.
            if (auto it = _activeParticlePool.find(type); it != _activeParticlePool.end()) {
                it->second->AddUsage(data.VisualElementName);
                return it->second->ActiveRenderTexture;
            }
            auto effect = std::make_shared<ActiveParticleData>();
            // Setup comes before registration, so a failure leaves no half-made effect in the
            // registry.
            PrepareParticleSetup(*effect, *entry);
            effect->AddUsage(data.VisualElementName);
            Subscribe(*effect);
            _activeParticlePool[type] = effect;
            return effect->ActiveRenderTexture;
        }
        auto burst = ActiveSingleBurstParticleData::Create(entry->ParticleDuration, GetScene());
        PrepareParticleSetup(*burst, *entry);
        // The type's first burst is the registered head; later ones queue in its OderParticles.
        if (auto it = _activeSingleBurstParticles.find(type); it != _activeSingleBurstParticles.end())
            it->second->OderParticles.push_back(burst);
        else
            _activeSingleBurstParticles[type] = burst;
        // Subscribing follows setup, so when a burst that failed to set up reaches the end of its
        // timer, no listener is called.
        Subscribe(*burst);
        return burst->ActiveRenderTexture;
    } catch (const std::exception& e) {
        Engine::Log::Error("UIParticleManager: " + ParticleTypeName(type) + " could not be shown: " + e.what());
        return nullptr;
    }
}

// Each resource is stored in the effect as soon as it is taken, so the catch block can return
// exactly what was obtained.
void UIParticleManager::PrepareParticleSetup(ActiveParticleBase& effect, const ParticleData& data) {
    effect.ParticleType = data.particleType;
    try {
        effect.PositionData = _positionController->GetPosition();
        const Engine::Vector3 slot = effect.PositionData.positionTransform->transform().Position();
        effect.ActiveCamera = _cameraPoolController->GetCamera(data.CameraSize);
        effect.ActiveRenderTexture =
            _renderTexturePoolController->GetRenderTexture(data.RenderTextureSize.x, data.RenderTextureSize.y);
        effect.IsLegacyParticle = data.usesLegacySystem;
        Engine::Component* instance = nullptr;
        if (data.usesLegacySystem) {
            effect.ActiveLegacyParticle = _particlePoolController->GetLegacyParticle(data.particleType);
            instance = effect.ActiveLegacyParticle;
        } else {
            effect.ActiveParticle = _particlePoolController->GetParticle(data.particleType);
            instance = effect.ActiveParticle;
        }
        // The offset moves the effect and not the camera: with a slot at x = 40 and an offset of
        // (0, 1, 0), the effect stands one unit above the camera's position.
        _particlePoolController->InstanceObject(*instance).transform().SetPosition(slot + data.particleOffset);
        // A pooled instance may have played before, so it is reset before it plays again.
        if (effect.ActiveLegacyParticle) {
            effect.ActiveLegacyParticle->Stop(true);
            effect.ActiveLegacyParticle->Play();
        } else {
            effect.ActiveParticle->Reinit();
            effect.ActiveParticle->Play();
        }
        effect.ActiveCamera->transform().SetPosition(slot);
        effect.ActiveCamera->SetTargetTexture(effect.ActiveRenderTexture);
    } catch (...) {
        // Whatever was taken before the failure goes back; nothing else knows of this effect yet.
        Release(effect);
        throw;
    }
}

void UIParticleManager::Subscribe(ActiveParticleBase& effect) {
    // The listener captures this, so its subscription is tied to the manager.
    effect.BackToPoolAll.Add([this](ActiveParticleBase& returned) { BackToPoolAll(returned); }).OwnedBy(*this);
}

// Gives back whatever the effect holds and skips what it never got, so it also serves a partly
// finished setup.
void UIParticleManager::Release(ActiveParticleBase& effect) {
    if (effect.ActiveLegacyParticle) _particlePoolController->BackToLegacyPool(effect.ParticleType, effect.ActiveLegacyParticle);
    if (effect.ActiveParticle) _particlePoolController->BackToPool(effect.ParticleType, effect.ActiveParticle);
    if (effect.ActiveRenderTexture) {
        // Listeners hear of the texture before the pool releases its pixels and can lend it to
        // another effect.
        particleReturned.Invoke(effect.ActiveRenderTexture);
        _renderTexturePoolController->BackToPool(effect.ActiveRenderTexture);
    }
    if (effect.ActiveCamera) _cameraPoolController->BackToPool(effect.ActiveCamera);
    if (effect.PositionData.positionTransform) _positionController->EmtyPosition(effect.PositionData);
    // With the fields cleared, a second call returns nothing twice.
    effect.ActiveLegacyParticle = nullptr;
    effect.ActiveParticle = nullptr;
    effect.ActiveRenderTexture = nullptr;
    effect.ActiveCamera = nullptr;
    effect.PositionData = {};
}

void UIParticleManager::BackToPoolAll(ActiveParticleBase& effect) {
    // The registries may hold the last reference; the effect stays alive until this returns.
    std::shared_ptr<ActiveParticleBase> keep = effect.shared_from_this();
    const ParticleType type = effect.ParticleType;
    Release(effect);
    // The pointer is compared because a returning burst may share its type with a shared effect
    // that is still running.
    if (auto it = _activeParticlePool.find(type); it != _activeParticlePool.end() && it->second.get() == &effect)
        _activeParticlePool.erase(it);
    if (auto* burst = dynamic_cast<ActiveSingleBurstParticleData*>(&effect)) ForgetBurst(*burst);
}

// A returned burst leaves the bookkeeping, so it holds only bursts that still run.
void UIParticleManager::ForgetBurst(const ActiveSingleBurstParticleData& burst) {
    auto it = _activeSingleBurstParticles.find(burst.ParticleType);
    // DeActivate may already have taken the type's last burst off the list.
    if (it == _activeSingleBurstParticles.end()) return;
    std::shared_ptr<ActiveSingleBurstParticleData> head = it->second;
    if (head.get() == &burst) {
        if (head->OderParticles.empty()) {
            _activeSingleBurstParticles.erase(it);
            return;
        }
        // The next burst inherits the rest of the queue: if head A with queue B, C returns, B
        // becomes the head with queue C.
        std::shared_ptr<ActiveSingleBurstParticleData> next = head->OderParticles.front();
        next->OderParticles.assign(head->OderParticles.begin() + 1, head->OderParticles.end());
        head->OderParticles.clear();
        it->second = next;
        return;
    }
    auto& queued = head->OderParticles;
    queued.erase(std::remove_if(queued.begin(), queued.end(), [&](const auto& b) { return b.get() == &burst; }),
                 queued.end());
}

void UIParticleManager::DeActivate(bool unused, ParticleType type, const ParticleAdditionData& data) {
    (void)unused;
    // A type without an entry was reported when it was asked for; it never had anything to end.
    if (std::none_of(particleData.begin(), particleData.end(), [&](const ParticleData& d) { return d.particleType == type; }))
        return;
    if (!data.IsSingleUsage) {
        auto it = _activeParticlePool.find(type);
        if (it == _activeParticlePool.end()) {
            Engine::Log::Warning("Particle pool does not contain " + ParticleTypeName(type));
            return;
        }
        // RemoveUsage may lead to BackToPoolAll erasing the registry entry, so this copy keeps the
        // effect alive until the call is over.
        std::shared_ptr<ActiveParticleData> effect = it->second;
        effect->RemoveUsage(data.VisualElementName);
        return;
    }
    // For bursts only the listing changes, a queued burst going before the head. The burst keeps
    // its resources until its timer returns them.
    auto it = _activeSingleBurstParticles.find(type);
    if (it == _activeSingleBurstParticles.end()) return;
    auto& queued = it->second->OderParticles;
    if (!queued.empty())
        queued.erase(queued.begin());
    else
        _activeSingleBurstParticles.erase(it);
}

const ActiveParticleData* UIParticleManager::SharedEffect(ParticleType type) const {
    auto it = _activeParticlePool.find(type);
    return it == _activeParticlePool.end() ? nullptr : it->second.get();
}

const ActiveSingleBurstParticleData* UIParticleManager::RegisteredBurst(ParticleType type) const {
    auto it = _activeSingleBurstParticles.find(type);
    return it == _activeSingleBurstParticles.end() ? nullptr : it->second.get();
}

}  // namespace Quoril::UIParticle
