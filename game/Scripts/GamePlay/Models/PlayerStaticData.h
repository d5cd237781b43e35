#pragma once
#include "Scripts/GamePlay/Models/PlayerData.h"

namespace Gameplay::Models {

// The stats between runs: base values with the bought upgrades applied (the upgrade screen writes it).
class PlayerStaticData : public PlayerData {};

}  // namespace Gameplay::Models
