/*
 * Keeps four particle handles and offers a separate play call for each. The handles are filled by
 * name through VisitFields, and an unassigned one simply makes its call do nothing.
 */
#pragma once
#include "core/Component.h"
#include "core/Object.h"
#include "render/ParticleSystem.h"

namespace Gameplay::Character {

// The player's stat-change particles; each plays only when it is assigned.
class EffectHelper : public Engine::Component {
public:
    Engine::Handle<Engine::ParticleSystem> damageUpEffect;
    Engine::Handle<Engine::ParticleSystem> healEffect;
    Engine::Handle<Engine::ParticleSystem> getDamageEffect;
    Engine::Handle<Engine::ParticleSystem> armorUpEffect;

    void PlayDamageUpEffect();
    void PlayHealEffect();
    void PlayGetDamageEffect();
    void PlayArmorUpEffect();

    template <class V>
    void VisitFields(V& v) {
        // The strings are the keys in the content, so a renamed key would no longer match values
        // already authored under the old one.
        v("damageUpEffect", damageUpEffect);
        v("healEffect", healEffect);
        v("getDamageEffect", getDamageEffect);
        v("armorUpEffect", armorUpEffect);
    }
};

}  // namespace Gameplay::Character
