#pragma once
#include <string>

#include "Quoril/UIParticle/ParticleType.h"
#include "core/Event.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "ui/VisualElement.h"

namespace Engine {
class RenderTexture;
}

namespace Quoril::UIParticle {

class UIParticleManager;

// An element that shows a particle effect rendered off screen as its background. Once injected,
// it asks the manager for its effect whenever its layout gives it a non-zero size and gives the
// effect up when it shrinks to nothing or leaves its panel. A shared element shows the running
// effect of its type; a single-use one starts a fresh burst at each appearance and lets go of the
// picture when the burst ends. Markup: "particle-name", "type", "\u0131s-single-usage".
class UIParticleVisualElement : public Engine::UI::VisualElement, public Engine::IInjectable {
public:
    UIParticleVisualElement();
    ~UIParticleVisualElement() override;

    const std::string& ParticleName() const { return _particleName; }
    void SetParticleName(const std::string& name) { _particleName = name; }
    ParticleType Type() const { return _type; }
    void SetType(ParticleType type);
    // A type's name ("Sparks") or number; anything else is reported and shows nothing.
    void SetParticleTypeText(const std::string& text);
    bool IsSingleUsage() const { return _isSingleUsage; }
    void SetIsSingleUsage(bool value) { _isSingleUsage = value; }
    const std::string& Id() const { return _id; }

    void Inject(Engine::IObjectResolver& resolver) override;
    // The manager must outlive the element or be destroyed with the element's panel.
    void InjectDependency(UIParticleManager& particleManager);

    void ParticleActivate(bool visible);
    // The texture shown now, if any.
    Engine::RenderTexture* ShownTexture() const { return _shown.Get(); }

private:
    void ShowTexture(Engine::RenderTexture* texture);
    void ReleaseParticle();

    std::string _particleName;
    ParticleType _type = ParticleType::PerkSelectionParticle;
    bool _validType = true;
    bool _isSingleUsage = false;
    std::string _id;
    Engine::Handle<UIParticleManager> _particleManager;
    Engine::Subscription _returnListener;
    Engine::Handle<Engine::RenderTexture> _shown;
    bool _requested = false;
};

}  // namespace Quoril::UIParticle
