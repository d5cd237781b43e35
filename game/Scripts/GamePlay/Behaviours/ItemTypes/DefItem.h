#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The armour boost item.
class DefItem : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
