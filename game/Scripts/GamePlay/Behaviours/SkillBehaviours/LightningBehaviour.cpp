/*
 * Strikes on activation: the base OnEnable must run first, so that the 3 s timer set in Execute
 * carries the new use number.
 */
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/LightningBehaviour.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(LightningBehaviour, "LightningBehaviour");

void LightningBehaviour::OnEnable() {
    AreaSkillBehaviour::OnEnable();
    Execute();
}

void LightningBehaviour::Execute() {
    HitCircle(transform().Position().XY(), Engine::TemplateRef());
    SetDisableSelf(3.f);
}

}  // namespace Gameplay::Behaviours
