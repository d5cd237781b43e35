#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The heal item.
class HealthItem : public MergableItem {
public:
    void Awake() override;
    std::string TypeName() const override { return "HealthItem"; }
};

}  // namespace Gameplay::Behaviours
