#pragma once
#include <map>
#include <vector>

#include "Quoril/UIParticle/ParticleType.h"
#include "serialization/TemplateRef.h"

namespace Engine {
class Component;
class EffectGraph;
class GameObject;
class ParticleSystem;
}

namespace Quoril::UIParticle {

class UIParticleManager;

// Effect instances by type, of both kinds, made from the templates of the manager's entries as
// its children and kept on the effect layer.
class ParticlePoolController {
public:
    ParticlePoolController(Engine::GameObject& parent, UIParticleManager& manager);

    void AddTemplate(ParticleType type, Engine::TemplateRef effectTemplate);
    void AddLegacyTemplate(ParticleType type, Engine::TemplateRef effectTemplate);
    bool HasTemplate(ParticleType type, bool legacy) const;

    // An active instance of the type; throws when the type has no template of that kind, or its
    // template cannot be made or carries no effect of that kind.
    Engine::EffectGraph* GetParticle(ParticleType type);
    Engine::ParticleSystem* GetLegacyParticle(ParticleType type);
    void BackToPool(ParticleType type, Engine::EffectGraph* particle);
    void BackToLegacyPool(ParticleType type, Engine::ParticleSystem* particle);

    // The instance's own object under the manager: what is placed and switched on and off.
    Engine::GameObject& InstanceObject(Engine::Component& effect) const;

    size_t CreatedCount() const { return _created; }

private:
    Engine::GameObject& Make(const std::map<ParticleType, Engine::TemplateRef>& templates, ParticleType type);

    std::map<ParticleType, std::vector<Engine::EffectGraph*>> _particlePool;
    std::map<ParticleType, std::vector<Engine::ParticleSystem*>> _legacyParticlePool;
    std::map<ParticleType, Engine::TemplateRef> _particleTemplates;
    std::map<ParticleType, Engine::TemplateRef> _legacyParticleTemplates;
    Engine::GameObject* _parent;
    UIParticleManager* _manager;
    size_t _created = 0;
};

}  // namespace Quoril::UIParticle
