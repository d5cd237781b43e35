#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The dynamite skill item.
class Dynamite : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
