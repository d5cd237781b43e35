#pragma once
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/AreaSkillBehaviour.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "render/ParticleSystem.h"

namespace Gameplay::Behaviours {

// A thrown dynamite (and the elephant tank's shell): it hops in an arc to its target, spinning,
// and blows up where it lands, hurting everything of its side within its radius. It goes back
// to the pool 1 s after the blast, once the explosion has shown.
class DynamiteBehaviour : public AreaSkillBehaviour {
public:
    Engine::Handle<Engine::ParticleSystem> explosionParticleSystem;
    Engine::Handle<Engine::GameObject> model;
    Engine::TemplateRef floatingTxt;

    void OnEnable() override;

    // A jump of height 1 lasting (distance to target) / speed s; Execute when it lands.
    void SelfExecute(Engine::Vector3 target, float speed);
    // Spins 720 to 1440 degrees over the same time as SelfExecute's jump.
    void RotateSelf(Engine::Vector3 target, float speed);
    void Execute();

    template <class V>
    void VisitFields(V& v) {
        AreaSkillBehaviour::VisitFields(v);
        v("explosionParticleSystem", explosionParticleSystem);
        v("model", model);
        v("floatingTxt", floatingTxt);
    }

private:
    float FlightTime(Engine::Vector3 target, float speed) const;
};

}  // namespace Gameplay::Behaviours
