#include "Scripts/GamePlay/Controllers/LootController.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "Quoril/DataSave/PlayerProgressData.h"
#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/Controllers/VfxHelper.h"
#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "Scripts/Utils/Extensions.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "physics/Rigidbody2D.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Controllers {

void LootController::Inject(Engine::IObjectResolver& resolver) {
    _lootControllerData = resolver.TryResolve<LootControllerData>();
    _objectPool = resolver.TryResolve<Game::Reusable::ObjectPool>();
    _objectResolver = &resolver;
    _bindings = &resolver.Resolve<SO::Bindings>();
    _vfxHelper = resolver.TryResolve<VfxHelper>();
    _playerResource = &resolver.Resolve<Quoril::DataSave::PlayerResourceData>();
    InjectDependence(resolver.Resolve<SO::WaveDataHolder>(), resolver.Resolve<Quoril::DataSave::PlayerProgressData>(),
                     resolver.TryResolve<Engine::ISubscriber<Messages::GameWinMessage>>(),
                     resolver.TryResolve<Engine::ISubscriber<Messages::GameFailMessage>>());
}

void LootController::InjectDependence(SO::WaveDataHolder& waveDataHolder,
                                      Quoril::DataSave::PlayerProgressData& progressData,
                                      Engine::ISubscriber<Messages::GameWinMessage>* gameWinSubscriber,
                                      Engine::ISubscriber<Messages::GameFailMessage>* gameFailSubscriber) {
    _perkByXps = waveDataHolder.GetPerks(progressData.Level);
    _targetIndex = 0;
    _crrXp = 0;
    if (gameWinSubscriber)
        _winSubscription = gameWinSubscriber->Subscribe([this](const Messages::GameWinMessage&) { _isGameOver = true; });
    if (gameFailSubscriber)
        _failSubscription =
            gameFailSubscriber->Subscribe([this](const Messages::GameFailMessage&) { _isGameOver = true; });
}

void LootController::ExecuteLoot(SO::LootHolder* lootHolder, Engine::Vector3 transformPosition) {
    if (!lootHolder) return;
    HandleXp(*lootHolder, transformPosition);
    HandleCoin(*lootHolder, transformPosition);
}

void LootController::HandleXp(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition) {
    if (_perkByXps.empty() || _isGameOver) return;
    if (_vfxHelper) _vfxHelper->CreateXpAnimation(transformPosition, lootHolder.xp).Forget();
    _crrXp += lootHolder.xp;
    _xpEarned += lootHolder.xp;
    const SO::PerkByXp& target = _perkByXps[static_cast<size_t>(_targetIndex)];
    if (_bindings) _bindings->UpdatePerkProgress(static_cast<float>(_crrXp) / static_cast<float>(target.needXp));
    if (_crrXp < target.needXp) return;
    // The offer itself comes with the perk screen; the bar already starts again.
    _crrXp = 0;
    if (_targetIndex + 1 < static_cast<int>(_perkByXps.size())) ++_targetIndex;
    if (_bindings) _bindings->UpdatePerkProgress(0.f);
}

void LootController::HandleCoin(SO::LootHolder& lootHolder, Engine::Vector3 transformPosition) {
    RunCoin(lootHolder.coinCount, transformPosition).Forget();
}

Engine::Task<> LootController::RunCoin(int coinCount, Engine::Vector3 transformPosition) {
    if (_vfxHelper) {
        try {
            co_await _vfxHelper->CreateCoinAnimation(transformPosition, 4);
        } catch (const std::exception& e) {
            // The coins are earned whether or not their tokens could fly.
            Engine::Log::Warning(std::string("LootController: the coin tokens failed: ") + e.what());
        }
    }
    _playerResource->CoinCount += static_cast<float>(coinCount);
    _coinsEarned += coinCount;
    if (_bindings) _bindings->UpdateCoinCount(GamePlay::GameplayState::CoinsForHub(_playerResource->CoinCount));
}

Engine::Task<> LootController::AddItemsToPool(const Engine::TemplateRef* itemTemplate, int count, int level) {
    (void)level;
    if (!itemTemplate) throw std::invalid_argument("LootController: a start item has no template");
    if (!_objectPool) throw std::logic_error("LootController: no object pool");
    const Engine::TemplateRef ref = *itemTemplate;
    std::vector<Engine::Handle<Engine::GameObject>> items;
    for (int i = 0; i < count; ++i) {
        Engine::GameObject* item = co_await _objectPool->GetPooledObjectAsync(ref);
        if (!item) throw std::runtime_error("LootController: the pool has no instance of " + ref.AssetId());
        item->transform().SetPosition(Utils::Extensions::RandomXY({0.f, 0.f, 0.f}, -0.5f, 0.5f));
        if (_objectResolver) _objectResolver->InjectGameObject(*item);
        item->SetActive(true);
        items.emplace_back(item);
        if (auto* body = item->GetComponent<Engine::Rigidbody2D>()) body->SetSimulated(false);
        co_await Engine::NextFrame();
    }
    Engine::Task<> launch = LaunchItems(std::move(items));
    co_await launch;
}

Engine::Task<> LootController::LaunchItems(std::vector<Engine::Handle<Engine::GameObject>> items) {
    co_await Engine::Delay(0.3);
    const Engine::GameObject* area = _lootControllerData ? _lootControllerData->targetPosition.Get() : nullptr;
    const Engine::Vector3 centre = area ? area->transform().Position() : Engine::Vector3{};
    for (auto& handle : items) {
        if (Engine::GameObject* item = handle.Get()) {
            const Engine::Vector3 target = Utils::Extensions::RandomXY(centre, -1.f, 1.f);
            Engine::Tween::PunchScale(item->transform(), {0.5f, 0.5f, 0.f}, 0.2f, 5, 1.f).OnComplete([handle, target] {
                Engine::GameObject* g = handle.Get();
                if (!g) return;
                Engine::Tween::Jump(g->transform(), target, 1.f, 1, 0.5f).OnComplete([handle] {
                    if (Engine::GameObject* landed = handle.Get())
                        if (auto* body = landed->GetComponent<Engine::Rigidbody2D>()) body->SetSimulated(true);
                });
            });
        }
        co_await Engine::Delay(0.05);
    }
}

}  // namespace Gameplay::Controllers
