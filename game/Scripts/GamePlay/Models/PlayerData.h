#pragma once
#include "core/Event.h"

namespace Gameplay::Models {

// The player's stats. Plain data: whoever writes a stat raises its event, if anyone listens.
// AttackTime and AttackRange have no event.
class PlayerData {
public:
    virtual ~PlayerData() = default;

    Engine::Event<> OnDamageChanged;
    Engine::Event<> OnHealthChanged;
    Engine::Event<> OnArmorChanged;
    Engine::Event<> OnMaxHealthChanged;
    Engine::Event<> OnCritChangeChanged;
    Engine::Event<> OnCoolDownChanged;
    Engine::Event<> OnTentacleCountChanged;
    Engine::Event<> OnClawSizeChanged;

    float Damage = 0.f;
    float Health = 0.f;
    float Armor = 0.f;
    float CritChance = 0.f;
    float MaxHealth = 0.f;
    float AttackTime = 0.f;
    float AttackRange = 0.f;
    float CoolDown = 0.f;
    int TentacleCount = 0;
    float ClawSize = 0.f;
};

}  // namespace Gameplay::Models
