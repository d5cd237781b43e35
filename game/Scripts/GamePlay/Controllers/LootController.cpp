/*
 * Turns a kill into experience, coins and item drops, and places further items on request.
 * ExecuteLoot counts the experience at once and starts the coins and drops as tasks it does not
 * wait for. Coins sit in _coinsInFlight until they are paid, and an entry is taken out before its
 * coins go through PayCoins, so the end of the animation and the end of the level cannot both pay
 * them. Drops and AddItemsToPool share PlaceItem, which parks an item without physics, and
 * LaunchItems, which moves it to the target area and turns physics back on. Inject has to run
 * before any of this.
 */
#include "Scripts/GamePlay/Controllers/LootController.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "Quoril/DataSave/PlayerProgressData.h"
#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/Controllers/VfxHelper.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/GameplayTaskHolder.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "Scripts/GamePlay/SO/PerkGroupHolder.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "Scripts/GamePlay/UI/IGameplayUIMediator.h"
#include "Scripts/GamePlay/UI/InGameView/IPerkView.h"
#include "Scripts/Utils/Extensions.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "physics/Rigidbody2D.h"
#include "serialization/TraceLog.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Controllers {

namespace {

// Items are parked with false while they wait and fly, so that physics does not work against the
// tweens that move them. An item without a Rigidbody2D is left as it is.
void SetSimulated(Engine::GameObject& item, bool simulated) {
    if (auto* body = item.GetComponent<Engine::Rigidbody2D>()) body->SetSimulated(simulated);
}

// A failed spawn leaves its items where they were placed, but never frozen in the air.
void Release(const std::vector<Engine::Handle<Engine::GameObject>>& items) {
    // Placing is spread over several frames, so an item placed early may be gone by now and its
    // handle empty.
    for (const auto& handle : items)
        if (Engine::GameObject* item = handle.Get()) SetSimulated(*item, true);
}

}  // namespace

// _playerResource stays null if Inject never ran. Otherwise the record is still written here, so
// it has to outlive this controller.
LootController::~LootController() {
    // The level is going away with coins still in the air: they are the player's all the same.
    // The hub is left alone, since its listeners go with the level.
    if (_playerResource)
        for (const auto& [flight, coins] : _coinsInFlight) _playerResource->CoinCount += static_cast<float>(coins);
}

// The fields are filled before the two calls that subscribe, because a game-over handler can reach
// PayCoins, which uses _playerResource and _bindings.
void LootController::Inject(Engine::IObjectResolver& resolver) {
    _lootControllerData = &resolver.Resolve<LootControllerData>();
    _objectPool = &resolver.Resolve<Game::Reusable::ObjectPool>();
    _objectResolver = &resolver;
    _bindings = &resolver.Resolve<SO::Bindings>();
    _taskHolder = &resolver.Resolve<GameplayTaskHolder>();
    _vfxHelper = &resolver.Resolve<VfxHelper>();
    _playerResource = &resolver.Resolve<Quoril::DataSave::PlayerResourceData>();
    _itemHolder = &resolver.Resolve<SO::ItemHolder>();
    _playerRuntimeData = &resolver.Resolve<Models::PlayerRuntimeData>();
    InjectDependence(resolver.Resolve<SO::WaveDataHolder>(), resolver.Resolve<Quoril::DataSave::PlayerProgressData>(),
                     &resolver.Resolve<Engine::ISubscriber<Messages::GameWinMessage>>(),
                     &resolver.Resolve<Engine::ISubscriber<Messages::GameFailMessage>>());
    InjectAsyncSubscribers(&resolver.Resolve<Engine::IAsyncSubscriber<Messages::GameWinMessage>>(),
                           &resolver.Resolve<Engine::IAsyncSubscriber<Messages::GameFailMessage>>());
}

// Takes the experience thresholds of the player's current level and starts at the first one with
// no experience. A null subscriber is skipped. The handlers capture this, so their subscriptions
// are kept in _subscriptions and must not outlive the controller.
void LootController::InjectDependence(SO::WaveDataHolder& waveDataHolder,
                                      Quoril::DataSave::PlayerProgressData& progressData,
                                      Engine::ISubscriber<Messages::GameWinMessage>* gameWinSubscriber,
                                      Engine::ISubscriber<Messages::GameFailMessage>* gameFailSubscriber) {
    _perkByXps = waveDataHolder.GetPerks(progressData.Level);
    _targetIndex = 0;
    _crrXp = 0;
    if (gameWinSubscriber)
        _subscriptions.push_back(gameWinSubscriber->Subscribe([this](const Messages::GameWinMessage&) { OnGameOver(); }));
    if (gameFailSubscriber)
        _subscriptions.push_back(
            gameFailSubscriber->Subscribe([this](const Messages::GameFailMessage&) { OnGameOver(); }));
}

// A second route to OnGameOver for the same two messages. The handlers do their work at once and
// return a completed task, so a publisher that awaits them finds the coins already paid.
void LootController::InjectAsyncSubscribers(Engine::IAsyncSubscriber<Messages::GameWinMessage>* gameWinSubscriber,
                                            Engine::IAsyncSubscriber<Messages::GameFailMessage>* gameFailSubscriber) {
    if (gameWinSubscriber)
        _subscriptions.push_back(gameWinSubscriber->Subscribe(
            Engine::IAsyncSubscriber<Messages::GameWinMessage>::Handler(
                [this](const Messages::GameWinMessage&, Engine::CancellationToken) {
                    OnGameOver();
                    return Engine::Task<>::Completed();
                })));
    if (gameFailSubscriber)
        _subscriptions.push_back(gameFailSubscriber->Subscribe(
            Engine::IAsyncSubscriber<Messages::GameFailMessage>::Handler(
                [this](const Messages::GameFailMessage&, Engine::CancellationToken) {
                    OnGameOver();
                    return Engine::Task<>::Completed();
                })));
}

// Can run twice for one level end, once per channel. The second run sets the flag again and finds
// no coins to pay, unless a kill has added some in between.
void LootController::OnGameOver() {
    _isGameOver = true;
    PayCoinsInFlight();
}

// Experience goes first because it can open the perk screen before this returns. The drop list is
// passed by value, so the task that spawns it does not depend on lootHolder staying alive.
void LootController::ExecuteLoot(SO::LootHolder* lootHolder, Engine::Vector3 transformPosition) {
    if (!lootHolder) return;
    HandleXp(*lootHolder, transformPosition);
    HandleCoin(*lootHolder, transformPosition);
    if (!lootHolder->LootItems.empty()) SpawnDrops(lootHolder->LootItems, transformPosition).Forget();
}

// Does nothing on a level without thresholds or after its end. With needXp 10 and _crrXp 8, a kill
// worth 5 gives 13 and sends 1.3 to the bar; the offer follows and counting restarts at 0, so the
// 3 above the threshold are not carried over.
void LootController::HandleXp(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition) {
    if (_perkByXps.empty() || _isGameOver) return;
    _vfxHelper->CreateXpAnimation(transformPosition, lootHolder.xp).Forget();
    _crrXp += lootHolder.xp;
    _xpEarned += lootHolder.xp;
    const SO::PerkByXp& target = _perkByXps[static_cast<size_t>(_targetIndex)];
    _bindings->UpdatePerkProgress(static_cast<float>(_crrXp) / static_cast<float>(target.needXp));
    ENGINE_TRACE("xp", {{"gained", lootHolder.xp}, {"xp", _crrXp}, {"needXp", target.needXp}});
    // No offer while the perk screen is open, nor before its first hide at level start.
    if (_taskHolder->PerkScreenStatus == Engine::TaskStatus::Pending) return;
    // Experience gained while the screen is open stays in _crrXp, so the first kill after it
    // closes can bring the offer even if it is worth little.
    if (_crrXp < target.needXp) return;
    OfferPerks();
    _crrXp = 0;
    // Moves on only after OfferPerks, which reads the perk group at the current index. At the last
    // threshold the index stays, so that threshold repeats for the rest of the level and the index
    // never leaves the list.
    if (_targetIndex + 1 < static_cast<int>(_perkByXps.size())) ++_targetIndex;
    _bindings->UpdatePerkProgress(0.f);
}

void LootController::OfferPerks() {
    SO::PerkGroupHolder* group = _perkByXps[static_cast<size_t>(_targetIndex)].perkGroupHolder.Get();
    std::vector<SO::PerkAction*> perks;
    // A threshold without a group leaves the list empty, which is handled like a group that has no
    // perk to give.
    if (group) perks = group->GetRandomPerks(*_playerRuntimeData, 3);
    // Resolved here, not at injection: the screen is injected with the perk controller, which
    // needs this controller.
    UI::InGameView::IPerkView* view =
        perks.empty() ? nullptr : _objectResolver->Resolve<UI::IGameplayUIMediator>().PerkView();
    // With nothing to offer (or nothing to offer it on) the game goes on unpaused; the bar still
    // restarts and the next threshold applies.
    std::vector<Engine::TraceValue> ids;
    for (SO::PerkAction* perk : perks) ids.push_back(perk->Id());
    ENGINE_TRACE("perkOffer", {{"threshold", _targetIndex}, {"perks", ids}, {"shown", !perks.empty() && view}});
    if (perks.empty() || !view) return;
    ++_offersMade;
    view->CreatePerks(perks);
}

void LootController::HandleCoin(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition) {
    RunCoin(lootHolder.coinCount, transformPosition).Forget();
}

int LootController::CoinsInFlight() const {
    int coins = 0;
    for (const auto& [flight, count] : _coinsInFlight) coins += count;
    return coins;
}

Engine::Task<> LootController::RunCoin(int coinCount, Engine::Vector3 transformPosition) {
    // Each kill gets its own number, so two kills worth the same stay apart. The entry is stored
    // before the first await, so a level that ends during the animation already finds these coins.
    const uint64_t flight = ++_nextCoinFlight;
    _coinsInFlight.emplace(flight, coinCount);
    try {
        // The 4 is passed whatever coinCount is; the amount paid does not depend on the animation.
        Engine::Task<> tokens = _vfxHelper->CreateCoinAnimation(transformPosition, 4);
        co_await tokens;
    } catch (const std::exception& e) {
        // The coins are earned whether or not their tokens could fly.
        Engine::Log::Warning(std::string("LootController: the coin tokens failed: ") + e.what());
    }
    auto entry = _coinsInFlight.find(flight);
    if (entry == _coinsInFlight.end()) co_return;  // paid when the level ended
    // Removed before paying, so that a later PayCoinsInFlight cannot count this flight again.
    _coinsInFlight.erase(entry);
    PayCoins(coinCount);
}

// The one place that adds to the saved count and refreshes the HUD together. The HUD is sent the
// new total, not the amount added.
void LootController::PayCoins(int coinCount) {
    _playerResource->CoinCount += static_cast<float>(coinCount);
    _coinsEarned += coinCount;
    _bindings->UpdateCoinCount(GamePlay::GameplayState::CoinsForHub(_playerResource->CoinCount));
    ENGINE_TRACE("coins", {{"added", coinCount}, {"coinCount", _playerResource->CoinCount}, {"levelOver", _isGameOver}});
}

// Pays all open flights in one update: flights of 5, 5 and 2 coins add 12. Their animations may
// still be running, but RunCoin then finds its entry gone and stops without paying.
void LootController::PayCoinsInFlight() {
    if (_coinsInFlight.empty()) return;
    const int coins = CoinsInFlight();
    _coinsInFlight.clear();
    PayCoins(coins);
}

// Both reference parameters are used after the await, so the caller has to keep them alive until
// this task ends. The callers do so by holding the template copy and the list as locals and
// awaiting the result.
Engine::Task<bool> LootController::PlaceItem(const Engine::TemplateRef& itemTemplate, Engine::Vector3 around,
                                             std::vector<Engine::Handle<Engine::GameObject>>& items) {
    Game::Reusable::ObjectPool& pool = *_objectPool;
    Engine::GameObject* item = co_await pool.GetPooledObjectAsync(itemTemplate);
    if (!item) {
        Engine::Log::Error("LootController: the pool has no instance of " + itemTemplate.AssetId() + " left");
        co_return false;
    }
    // Position and dependencies are set before activation, so the item is never active at its old
    // place or without its services.
    item->transform().SetPosition(Utils::Extensions::RandomXY(around, -0.5f, 0.5f));
    if (_objectResolver) _objectResolver->InjectGameObject(*item);
    item->SetActive(true);
    // Listed before its physics is turned off, so the caller's Release also covers this item if a
    // later one fails.
    items.emplace_back(item);
    SetSimulated(*item, false);
    co_return true;
}

// Places the whole drop, one item per frame, before launching any of it. If a template is missing
// or the pool runs out, the task ends quietly: items placed so far get their physics back where
// they are, and nothing is launched.
Engine::Task<> LootController::SpawnDrops(std::vector<SO::ItemLootInfo> drops, Engine::Vector3 transformPosition) {
    std::vector<Engine::Handle<Engine::GameObject>> items;
    for (const SO::ItemLootInfo& drop : drops) {
        const Engine::TemplateRef* itemTemplate = _itemHolder->GetItemPrefab(drop.itemType, drop.level);
        if (!itemTemplate) {
            Engine::Log::Error("LootController: no item template for kind " +
                               std::to_string(static_cast<int>(drop.itemType)) + " level " +
                               std::to_string(drop.level) + "; the rest of this drop is lost");
            Release(items);
            co_return;
        }
        const Engine::TemplateRef ref = *itemTemplate;
        for (int i = 0; i < drop.count; ++i) {
            Engine::Task<bool> place = PlaceItem(ref, transformPosition, items);
            const bool placed = co_await place;
            if (!placed) {
                Release(items);
                co_return;
            }
            co_await Engine::NextFrame();
        }
    }
    Engine::Task<> launch = LaunchItems(std::move(items));
    co_await launch;
}

// Drops the entry's depth: an entry at (2, 3, -5) gives (2, 3, 0).
Engine::Vector3 LootController::SpawnCentre() const {
    const Engine::GameObject* entry = _lootControllerData->spawnPosition.Get();
    if (!entry) return {};
    const Engine::Vector3 p = entry->transform().Position();
    return {p.x, p.y, 0.f};
}

// Unlike SpawnDrops, a failure here throws, so whoever awaits the task learns of it. A count of
// zero or less places nothing and the task still succeeds.
Engine::Task<> LootController::AddItemsToPool(const Engine::TemplateRef* itemTemplate, int count, int level) {
    (void)level;
    if (!itemTemplate) throw std::invalid_argument("LootController: no item template to add");
    const Engine::TemplateRef ref = *itemTemplate;
    std::vector<Engine::Handle<Engine::GameObject>> items;
    for (int i = 0; i < count; ++i) {
        Engine::Task<bool> place = PlaceItem(ref, SpawnCentre(), items);
        const bool placed = co_await place;
        if (!placed) {
            Release(items);
            throw std::runtime_error("LootController: only " + std::to_string(items.size()) + " of " +
                                     std::to_string(count) + " " + ref.AssetId() + " could be placed");
        }
        co_await Engine::NextFrame();
    }
    Engine::Task<> launch = LaunchItems(std::move(items));
    co_await launch;
}

// Starts the items one after another: three of them start after delays of about 0.3, 0.35 and 0.4.
// The task does not wait for the tweens, so it can end while the last items are still moving.
Engine::Task<> LootController::LaunchItems(std::vector<Engine::Handle<Engine::GameObject>> items) {
    co_await Engine::Delay(0.3);
    const Engine::GameObject* area = _lootControllerData->targetPosition.Get();
    const Engine::Vector3 centre = area ? area->transform().Position() : Engine::Vector3{};
    for (auto& handle : items) {
        if (Engine::GameObject* item = handle.Get()) {
            const Engine::Vector3 target = Utils::Extensions::RandomXY(centre, -1.f, 1.f);
            // The callbacks hold the handle and not the pointer, and look the item up again at
            // each stage, because it may be destroyed between the punch, the jump and the landing.
            // Physics returns only on landing.
            Engine::Tween::PunchScale(item->transform(), {0.5f, 0.5f, 0.f}, 0.2f, 5, 1.f).OnComplete([handle, target] {
                Engine::GameObject* g = handle.Get();
                if (!g) return;
                Engine::Tween::Jump(g->transform(), target, 1.f, 1, 0.5f).OnComplete([handle] {
                    if (Engine::GameObject* landed = handle.Get()) SetSimulated(*landed, true);
                });
            });
        }
        co_await Engine::Delay(0.05);
    }
}

}  // namespace Gameplay::Controllers
