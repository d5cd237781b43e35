#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The heal item.
class HealthItem : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
