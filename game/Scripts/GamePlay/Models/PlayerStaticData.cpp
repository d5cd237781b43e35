/*
 * Rebuilds the between-run stats from fixed base values, then overwrites three of them from the
 * upgrade tables. Starting from the base each time keeps repeated calls from stacking upgrades.
 */
#include "Scripts/GamePlay/Models/PlayerStaticData.h"

#include "Quoril/DataSave/PlayerUpgradeData.h"
#include "Scripts/GamePlay/SO/PlayerStaticUpgradeData.h"

namespace Gameplay::Models {

void PlayerStaticData::SetFromUpgrades(const SO::PlayerStaticUpgradeData& tables,
                                       Quoril::DataSave::PlayerUpgradeData& bought) {
    using Quoril::DataSave::UpgradeType;
    TentacleCount = 1;
    ClawSize = 1.f;
    Damage = 3.f;
    Health = 50.f;
    Armor = 1.f;
    MaxHealth = 50.f;
    AttackTime = 0.5f;
    AttackRange = 3.4f;
    CoolDown = 2.5f;

    // A kind without a table keeps its base value rather than starting a run at 0 health.
    auto apply = [&](UpgradeType type, float& stat) {
        const SO::StaticUpgradeInfo table = tables.GetStaticUpgradeInfo(type);
        if (!table.UpgradeDetails.empty()) stat = table.GetDetail(bought.GetUpgradeInfo(type).UpgradeLevel).Value;
    };
    apply(UpgradeType::Health, MaxHealth);
    // Copied only after the upgrade is applied, so health equals the upgraded maximum; a run's
    // CurrentHealth is in turn taken from Health.
    Health = MaxHealth;
    apply(UpgradeType::Attack, Damage);
    apply(UpgradeType::Defence, Armor);
}

}  // namespace Gameplay::Models
