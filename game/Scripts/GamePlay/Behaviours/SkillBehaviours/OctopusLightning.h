#pragma once
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/AreaSkillBehaviour.h"
#include "core/GameObject.h"
#include "core/Object.h"

namespace Gameplay::Behaviours {

// The octopus lightning: it hops to a point offset from its target and strikes down from there
// at damageTarget. It goes 0.5 s after its strike, and in any case 4 s after it was taken, so
// one that never lands does not stay.
class OctopusLightning : public AreaSkillBehaviour {
public:
    Engine::Handle<Engine::GameObject> damageTarget;
    Engine::Handle<Engine::GameObject> particle;
    Engine::TemplateRef floatingText;

    void OnEnable() override;

    // Back to upright over (distance to target) / speed s.
    void SelfRotation(Engine::Vector3 target, float speed);
    // A jump of height 1 to target + offset, lasting (distance to target, without the offset) /
    // speed s; Execute when it lands.
    void SelfExecute(Engine::Vector3 target, float speed, Engine::Vector3 offset);
    void Execute();

    template <class V>
    void VisitFields(V& v) {
        AreaSkillBehaviour::VisitFields(v);
        v("damageTarget", damageTarget);
        v("particle", particle);
        v("floatingText", floatingText);
    }

private:
    float FlightTime(Engine::Vector3 target, float speed) const;
};

}  // namespace Gameplay::Behaviours
