#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The attack boost item.
class AttackItem : public MergableItem {
public:
    void Awake() override;
    std::string TypeName() const override { return "AttackItem"; }
};

}  // namespace Gameplay::Behaviours
