#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The armour boost item.
class DefItem : public MergableItem {
public:
    void Awake() override;
    std::string TypeName() const override { return "DefItem"; }
};

}  // namespace Gameplay::Behaviours
