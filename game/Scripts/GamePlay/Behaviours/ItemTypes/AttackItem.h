#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The attack boost item.
class AttackItem : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
