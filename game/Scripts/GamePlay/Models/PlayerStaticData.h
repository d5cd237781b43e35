#pragma once
#include "Scripts/GamePlay/Models/PlayerData.h"

namespace Gameplay::SO {
class PlayerStaticUpgradeData;
}
namespace Quoril::DataSave {
class PlayerUpgradeData;
}

namespace Gameplay::Models {

// The stats between runs: base values with the bought upgrades applied (the upgrade screen writes it).
class PlayerStaticData : public PlayerData {
public:
    // The fixed base stats, then health, maximum health, damage and armour from the row of each
    // upgrade table at its bought level (row 0 when nothing is bought). Raises nothing and leaves
    // CritChance as it was.
    void SetFromUpgrades(const SO::PlayerStaticUpgradeData& tables, Quoril::DataSave::PlayerUpgradeData& bought);
};

}  // namespace Gameplay::Models
