#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The stick skill item.
class Stick : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
