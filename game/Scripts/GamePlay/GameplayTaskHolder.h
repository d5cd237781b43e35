#pragma once
#include "tasks/Task.h"

namespace Gameplay {

// The perk screen's state as level code sees it. Pending from the start of a level until the
// screen's first hide has ended, and again while a perk choice is open; succeeded otherwise.
// The perk screen writes it; the loot controller makes no offer while it is pending, and the
// perk controller runs a pick only once it is succeeded. One per level.
class GameplayTaskHolder {
public:
    Engine::TaskStatus PerkScreenStatus = Engine::TaskStatus::Pending;
};

}  // namespace Gameplay
