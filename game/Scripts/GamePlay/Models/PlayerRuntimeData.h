#pragma once
#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "Scripts/GamePlay/Models/PlayerData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"

namespace Gameplay::Models {

// The stats of the current run.
class PlayerRuntimeData : public PlayerData {
public:
    float CurrentHealth = 0.f;
    Controllers::ClawType CurrentClawType = Controllers::ClawType::Claw;
    // How many arms the level's tentacle has: the tentacle-count stat never asks for more.
    int TentacleArms = 3;

    // Copies the ten stats and restarts CurrentHealth at Health; raises nothing.
    void FromStaticData(const PlayerStaticData& playerStaticData) {
        Damage = playerStaticData.Damage;
        Health = playerStaticData.Health;
        Armor = playerStaticData.Armor;
        CritChance = playerStaticData.CritChance;
        MaxHealth = playerStaticData.MaxHealth;
        AttackTime = playerStaticData.AttackTime;
        AttackRange = playerStaticData.AttackRange;
        CoolDown = playerStaticData.CoolDown;
        TentacleCount = playerStaticData.TentacleCount;
        ClawSize = playerStaticData.ClawSize;
        CurrentHealth = Health;
    }
};

}  // namespace Gameplay::Models
