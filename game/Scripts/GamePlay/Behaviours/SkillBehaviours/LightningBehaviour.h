#pragma once
#include "Scripts/GamePlay/Behaviours/SkillBehaviours/AreaSkillBehaviour.h"

namespace Gameplay::Behaviours {

// A lightning strike: placed at its target and activated, it hits what is in its circle on that
// frame only (no floating text of its own) and goes 3 s later.
class LightningBehaviour : public AreaSkillBehaviour {
public:
    void OnEnable() override;
    void Execute();
};

}  // namespace Gameplay::Behaviours
