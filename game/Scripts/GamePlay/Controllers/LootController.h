#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Scripts/GamePlay/Controllers/LootControllerData.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/SO/ItemLootInfo.h"
#include "Scripts/GamePlay/SO/PerkByXp.h"
#include "bus/MessageInterfaces.h"
#include "core/BlockRecycler.h"
#include "core/Subscription.h"
#include "core/Math.h"
#include "core/Object.h"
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
namespace Gameplay {
class GameplayTaskHolder;
}
namespace Gameplay::Models {
class PlayerRuntimeData;
}
namespace Gameplay::SO {
class Bindings;
class ItemHolder;
class LootHolder;
class WaveDataHolder;
}  // namespace Gameplay::SO

namespace Gameplay::Controllers {

class VfxHelper;

// Turns a dead enemy into rewards and places new items in the item area: the kill's experience
// fills the perk bar and, at each threshold of the level, the perk screen offers a choice; its
// coins fly to the HUD and then join the saved coin count; its drops pop out and jump into the
// item area. Wave start items and the add-item perk are placed the same way. Experience stops
// counting once the level is won or lost; coins never do.
class LootController : public Engine::IInjectable {
public:
    ~LootController() override;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependence(SO::WaveDataHolder& waveDataHolder, Quoril::DataSave::PlayerProgressData& progressData,
                          Engine::ISubscriber<Messages::GameWinMessage>* gameWinSubscriber,
                          Engine::ISubscriber<Messages::GameFailMessage>* gameFailSubscriber);
    // The end of the level is heard on both channels, so the coins still in flight are counted
    // before any end screen reads the total, whichever channel it listens on.
    void InjectAsyncSubscribers(Engine::IAsyncSubscriber<Messages::GameWinMessage>* gameWinSubscriber,
                                Engine::IAsyncSubscriber<Messages::GameFailMessage>* gameFailSubscriber);

    // The loot of one death; nothing for a null table. Experience is counted (and a perk offer
    // made) before it returns; coins and drops follow on their own, in tasks that belong to the
    // caller's scene, so call it (and AddItemsToPool) from the level's own callbacks.
    void ExecuteLoot(SO::LootHolder* lootHolder, Engine::Vector3 transformPosition);
    // count items of the template, placed around the spawn centre one per frame, then jumped one by
    // one into the item area. A null template or an empty pool fails the task (logged); the
    // items placed by then are simulated again where they are. level is not used: the template
    // fixes it.
    Engine::Task<> AddItemsToPool(const Engine::TemplateRef* itemTemplate, int count, int level);
    void HandleXp(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition);
    void HandleCoin(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition);

    // Where new items appear: the authored entry into the tank, else the world origin.
    Engine::Vector3 SpawnCentre() const;

    bool IsGameOver() const { return _isGameOver; }
    int CurrentXp() const { return _crrXp; }
    int TargetIndex() const { return _targetIndex; }
    // What the level's kills have earned so far (coins once paid: on their tokens' arrival, or
    // at the level's end for those still in flight).
    int XpEarned() const { return _xpEarned; }
    int CoinsEarned() const { return _coinsEarned; }
    int CoinsInFlight() const;
    int OffersMade() const { return _offersMade; }

private:
    Engine::Task<> RunCoin(int coinCount, Engine::Vector3 transformPosition);
    Engine::Task<> SpawnDrops(std::vector<SO::ItemLootInfo> drops, Engine::Vector3 transformPosition);
    Engine::Task<> LaunchItems(std::vector<Engine::Handle<Engine::GameObject>> items);
    // Takes, places and parks one item; false (logged) when the pool has none.
    Engine::Task<bool> PlaceItem(const Engine::TemplateRef& itemTemplate, Engine::Vector3 around,
                                 std::vector<Engine::Handle<Engine::GameObject>>& items);
    void OfferPerks();
    void OnGameOver();
    void PayCoins(int coinCount);
    void PayCoinsInFlight();

    LootControllerData* _lootControllerData = nullptr;
    Engine::Handle<Game::Reusable::ObjectPool> _objectPool;
    Engine::IObjectResolver* _objectResolver = nullptr;
    SO::Bindings* _bindings = nullptr;
    GameplayTaskHolder* _taskHolder = nullptr;
    VfxHelper* _vfxHelper = nullptr;
    Quoril::DataSave::PlayerResourceData* _playerResource = nullptr;
    SO::ItemHolder* _itemHolder = nullptr;
    Models::PlayerRuntimeData* _playerRuntimeData = nullptr;
    int _crrXp = 0;
    std::vector<SO::PerkByXp> _perkByXps;
    int _targetIndex = 0;
    bool _isGameOver = false;
    int _xpEarned = 0;
    int _coinsEarned = 0;
    int _offersMade = 0;
    // Each kill's coins from its death until they are paid, by flight.
    std::map<uint64_t, int, std::less<>, Engine::RecyclingAllocator<std::pair<const uint64_t, int>>> _coinsInFlight;
    uint64_t _nextCoinFlight = 0;
    std::vector<Engine::Subscription> _subscriptions;
};

}  // namespace Gameplay::Controllers
