/*
 * Lends effect instances by type, with separate templates and free lists for effect graphs and
 * legacy particle systems. A request takes a free instance or makes one from the type's template,
 * then switches on the whole instance object. Returning switches that object off and files the
 * effect under its type, so the caller must pass the type it asked for.
 */
#include "Quoril/UIParticle/ParticlePoolController.h"

#include <stdexcept>

#include "Quoril/UIParticle/UIParticleManager.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "render/EffectGraph.h"
#include "render/ParticleSystem.h"

namespace Quoril::UIParticle {

namespace {

// A type is in the map only while it has a free instance, which is why front() needs no check for
// an empty list. Erasing the emptied entry below keeps that rule.
template <class T>
T* TakeFree(std::map<ParticleType, std::vector<T*>>& pool, ParticleType type) {
    auto it = pool.find(type);
    if (it == pool.end()) return nullptr;
    T* instance = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) pool.erase(it);
    return instance;
}

// Finds the wanted effect in a fresh instance, which may sit on a child. An instance without one
// is destroyed before the throw, so nothing unusable stays under the manager.
template <class T>
T* Found(Engine::GameObject& made, ParticleType type, const char* kind) {
    T* effect = made.GetComponentInChildren<T>(true);
    if (!effect) {
        Engine::GameObject::Destroy(&made);
        throw std::runtime_error("UIParticleManager: the template of " + ParticleTypeName(type) + " has no " + kind);
    }
    return effect;
}

}  // namespace

ParticlePoolController::ParticlePoolController(Engine::GameObject& parent, UIParticleManager& manager)
    : _parent(&parent), _manager(&manager) {}

void ParticlePoolController::AddTemplate(ParticleType type, Engine::TemplateRef effectTemplate) {
    // emplace keeps the template already there, so the first entry of a type wins over later
    // duplicates.
    _particleTemplates.emplace(type, std::move(effectTemplate));
}

void ParticlePoolController::AddLegacyTemplate(ParticleType type, Engine::TemplateRef effectTemplate) {
    _legacyParticleTemplates.emplace(type, std::move(effectTemplate));
}

bool ParticlePoolController::HasTemplate(ParticleType type, bool legacy) const {
    return (legacy ? _legacyParticleTemplates : _particleTemplates).count(type) > 0;
}

Engine::GameObject& ParticlePoolController::Make(const std::map<ParticleType, Engine::TemplateRef>& templates,
                                                 ParticleType type) {
    auto it = templates.find(type);
    if (it == templates.end())
        throw std::runtime_error("UIParticleManager: no template for " + ParticleTypeName(type));
    auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
    Engine::GameObject* made = content.Instantiate(it->second, _parent);
    // The whole instance moves to the effect layer, as the pooled cameras draw that layer only.
    UIParticleManager::MoveToEffectLayer(*made);
    ++_created;
    return *made;
}

Engine::GameObject& ParticlePoolController::InstanceObject(Engine::Component& effect) const {
    // Climbs from the effect to the object directly under the parent. For parent > A > B with the
    // effect on B, it steps from B to A and returns A, so siblings of B are moved and switched
    // along with it.
    Engine::Transform* t = &effect.transform();
    while (t->Parent() && &t->Parent()->gameObject() != _parent) t = t->Parent();
    return t->gameObject();
}

Engine::EffectGraph* ParticlePoolController::GetParticle(ParticleType type) {
    Engine::EffectGraph* effect = TakeFree(_particlePool, type);
    if (!effect) effect = Found<Engine::EffectGraph>(Make(_particleTemplates, type), type, "EffectGraph");
    // Needed for reused instances, which were switched off when they came back.
    InstanceObject(*effect).SetActive(true);
    return effect;
}

Engine::ParticleSystem* ParticlePoolController::GetLegacyParticle(ParticleType type) {
    Engine::ParticleSystem* effect = TakeFree(_legacyParticlePool, type);
    if (!effect)
        effect = Found<Engine::ParticleSystem>(Make(_legacyParticleTemplates, type), type, "ParticleSystem");
    InstanceObject(*effect).SetActive(true);
    return effect;
}

void ParticlePoolController::BackToPool(ParticleType type, Engine::EffectGraph* particle) {
    if (!particle) return;
    _particlePool[type].push_back(particle);
    InstanceObject(*particle).SetActive(false);
}

void ParticlePoolController::BackToLegacyPool(ParticleType type, Engine::ParticleSystem* particle) {
    if (!particle) return;
    _legacyParticlePool[type].push_back(particle);
    InstanceObject(*particle).SetActive(false);
}

}  // namespace Quoril::UIParticle
