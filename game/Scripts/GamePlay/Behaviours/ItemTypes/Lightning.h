#pragma once
#include "Scripts/GamePlay/Behaviours/MergableItem.h"

namespace Gameplay::Behaviours {

// The lightning skill item.
class Lightning : public MergableItem {
public:
    void Awake() override;
};

}  // namespace Gameplay::Behaviours
