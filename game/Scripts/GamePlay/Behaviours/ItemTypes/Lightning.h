#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The lightning skill item.
class Lightning : public MergableItem {
public:
    void Awake() override;
    std::string TypeName() const override { return "Lightning"; }
};

}  // namespace Gameplay::Behaviours
