#pragma once

namespace Gameplay::SO {

// The key of the enemy templates.
enum class EnemyWaveType : int {
    Lvl1_Enemy_1 = 0,
    Lvl1_Enemy_2 = 1,
    Lvl1_Boss = 2,
    Lvl2_Enemy_1 = 3,
    Lvl2_Enemy_2 = 4,
    Lvl2_Boss = 5,
};

}  // namespace Gameplay::SO
