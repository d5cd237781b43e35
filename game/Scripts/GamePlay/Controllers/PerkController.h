#pragma once
#include "Scripts/GamePlay/Behaviours/ItemType.h"
#include "Scripts/GamePlay/Controllers/ClawType.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "tasks/Task.h"

namespace Gameplay {
class GameplayTaskHolder;
}
namespace Gameplay::Character {
class Player;
}
namespace Gameplay::Models {
class PlayerRuntimeData;
}
namespace Gameplay::SO {
class ItemHolder;
class PerkAction;
}  // namespace Gameplay::SO

namespace Gameplay::Controllers {

class ClawController;
class LootController;

// Runs the perk picked on the perk screen once the screen has fully closed, so that its effects
// happen in the running game, and offers the perks the services they need: new items, a tool
// change, a heal and armour.
class PerkController : public Engine::IInjectable {
public:
    void Inject(Engine::IObjectResolver& resolver) override;

    // The pick of one opening of the perk screen. Each call runs its own perk once, however
    // close the picks come. Returns at once.
    void OnPerkSelected(SO::PerkAction* perkAction);
    // Waits (each physics step) until the perk screen has closed, then 0.1 s, then runs the perk.
    Engine::Task<> ExecuteSelection(SO::PerkAction* perkAction);

    // count items of the kind and level, dropped into the item area one per frame. Fails when
    // the catalogue has no such item.
    Engine::Task<> CreateItem(Behaviours::ItemType itemType, int count, int level);
    Engine::Task<> ChangeClaw(ClawType clawType);
    // 0.1 s later: health up to the maximum, the heal effect and the health bar. Returns at once.
    void AddHealth(float healtAmount);
    // 0.1 s later: armour up (no cap here), the stat texts and the armour effect. Returns at once.
    void AddDefence(float defenceAmount);

    int SelectionsStarted() const { return _selectionsStarted; }
    int PerksExecuted() const { return _perksExecuted; }

private:
    Engine::Task<> RunAddHealth(float healtAmount);
    Engine::Task<> RunAddDefence(float defenceAmount);

    GameplayTaskHolder* _gameplayTaskHolder = nullptr;
    SO::ItemHolder* _itemHolder = nullptr;
    LootController* _lootController = nullptr;
    Engine::Handle<ClawController> _clawController;
    Engine::Handle<Character::Player> _player;
    Models::PlayerRuntimeData* _runtimeData = nullptr;
    int _selectionsStarted = 0;
    int _perksExecuted = 0;
};

}  // namespace Gameplay::Controllers
