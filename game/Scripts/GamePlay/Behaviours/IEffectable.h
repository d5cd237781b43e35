#pragma once
#include "Scripts/GamePlay/Behaviours/ItemType.h"

namespace Gameplay::Behaviours {

// What an effector copies of an item: its kind and level. A copy is a fresh instance of that
// kind and level's template and takes over nothing else.
class IEffectable {
public:
    virtual ~IEffectable() = default;
    virtual Behaviours::ItemType ItemType() const = 0;
    virtual int ItemLevel() const = 0;
};

}  // namespace Gameplay::Behaviours
