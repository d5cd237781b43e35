#pragma once
#include <vector>

#include "Scripts/GamePlay/Controllers/LootControllerData.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/SO/PerkByXp.h"
#include "bus/MessageInterfaces.h"
#include "bus/Subscription.h"
#include "core/Math.h"
#include "di/Resolver.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Game::Reusable {
class ObjectPool;
}
namespace Quoril::DataSave {
class PlayerProgressData;
class PlayerResourceData;
}  // namespace Quoril::DataSave
namespace Gameplay::SO {
class Bindings;
class LootHolder;
class WaveDataHolder;
}  // namespace Gameplay::SO

namespace Gameplay::Controllers {

class VfxHelper;

// Turns a dead enemy into rewards and places new items in the item area. For now it places the
// start items of each wave and counts a kill's experience (the perk bar) and coins (tokens fly,
// then the saved coin count grows); item drops and perk offers come later.
class LootController : public Engine::IInjectable {
public:
    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependence(SO::WaveDataHolder& waveDataHolder, Quoril::DataSave::PlayerProgressData& progressData,
                          Engine::ISubscriber<Messages::GameWinMessage>* gameWinSubscriber,
                          Engine::ISubscriber<Messages::GameFailMessage>* gameFailSubscriber);

    // The loot of one death; nothing for a null table. Returns at once.
    void ExecuteLoot(SO::LootHolder* lootHolder, Engine::Vector3 transformPosition);
    // count items of the template, placed around the origin, then jumped one by one into the
    // item area. A null template fails the task. level is not used: the template fixes it.
    Engine::Task<> AddItemsToPool(const Engine::TemplateRef* itemTemplate, int count, int level);
    void HandleXp(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition);
    void HandleCoin(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition);

    bool IsGameOver() const { return _isGameOver; }
    int CurrentXp() const { return _crrXp; }
    // What the level's kills have earned so far (coins once their tokens have arrived).
    int XpEarned() const { return _xpEarned; }
    int CoinsEarned() const { return _coinsEarned; }

private:
    Engine::Task<> RunCoin(int coinCount, Engine::Vector3 transformPosition);
    Engine::Task<> LaunchItems(std::vector<Engine::Handle<Engine::GameObject>> items);

    LootControllerData* _lootControllerData = nullptr;
    Game::Reusable::ObjectPool* _objectPool = nullptr;
    Engine::IObjectResolver* _objectResolver = nullptr;
    SO::Bindings* _bindings = nullptr;
    VfxHelper* _vfxHelper = nullptr;
    Quoril::DataSave::PlayerResourceData* _playerResource = nullptr;
    int _crrXp = 0;
    std::vector<SO::PerkByXp> _perkByXps;
    int _targetIndex = 0;
    bool _isGameOver = false;
    int _xpEarned = 0;
    int _coinsEarned = 0;
    Engine::Subscription _winSubscription;
    Engine::Subscription _failSubscription;
};

}  // namespace Gameplay::Controllers
