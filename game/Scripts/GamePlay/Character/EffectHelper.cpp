/*
 * Starts the particle system for a given stat change; the four public methods share one helper,
 * which resolves the handle and does nothing when it yields null.
 */
#include "Scripts/GamePlay/Character/EffectHelper.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Character {

ENGINE_REGISTER_COMPONENT(EffectHelper, "EffectHelper");

namespace {
void PlayIfAssigned(const Engine::Handle<Engine::ParticleSystem>& effect) {
    if (Engine::ParticleSystem* p = effect.Get()) p->Play();
}
}  // namespace

void EffectHelper::PlayDamageUpEffect() { PlayIfAssigned(damageUpEffect); }
void EffectHelper::PlayHealEffect() { PlayIfAssigned(healEffect); }
void EffectHelper::PlayGetDamageEffect() { PlayIfAssigned(getDamageEffect); }
void EffectHelper::PlayArmorUpEffect() { PlayIfAssigned(armorUpEffect); }

}  // namespace Gameplay::Character
