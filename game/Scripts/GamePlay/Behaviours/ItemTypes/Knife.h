#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The knife skill item.
class Knife : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
