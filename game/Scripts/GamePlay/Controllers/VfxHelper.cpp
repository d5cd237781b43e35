/*
 * Plays the reward tokens' burst and flight, and places the death smoke, with objects taken from
 * the shared pool. Coins and experience run through the same routine and differ only in template
 * and target. Each token is taken, placed and sent on its jump in turn; after a common pause they
 * leave for the target at short intervals and are switched off on arrival. InjectDependencies must
 * have supplied the pool and the tuning before an effect is asked for.
 */
#include "Scripts/GamePlay/Controllers/VfxHelper.h"

#include <cmath>
#include <exception>
#include <vector>

#include "Scripts/GamePlay/ObjectPool.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/Random.h"
#include "core/ScratchVector.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Controllers {

namespace {

// A free token, or none when the pool has none (a pool fault counts as none).
Engine::Task<Engine::GameObject*> TakeFromPool(Game::Reusable::ObjectPool* pool, const Engine::TemplateRef& ref) {
    if (!pool) co_return nullptr;
    try {
        co_return co_await pool->GetPooledObjectAsync(ref);
    } catch (const std::exception&) {
        co_return nullptr;
    }
}

}  // namespace

void VfxHelper::Inject(Engine::IObjectResolver& resolver) {
    InjectDependencies(&resolver.Resolve<Game::Reusable::ObjectPool>(), &resolver.Resolve<VfxHelperData>());
}

void VfxHelper::InjectDependencies(Game::Reusable::ObjectPool* objectPool, VfxHelperData* data) {
    // Validation comes before the fields are set, so bad tuning throws and leaves the earlier pool
    // and data in place.
    if (data) data->Validate();
    _objectPool = objectPool;
    _data = data;
}

Engine::Task<> VfxHelper::CreateCoinAnimation(Engine::Vector3 spawnPoint, int coinCountToSpawn, int worth) {
    (void)worth;
    co_await DropAndMoveTarget(spawnPoint, coinCountToSpawn, _data->coinPrefab, _data->targetPosition);
}

Engine::Task<> VfxHelper::CreateXpAnimation(Engine::Vector3 spawnPoint, int xpCountToSpawn, int worth) {
    (void)worth;
    co_await DropAndMoveTarget(spawnPoint, xpCountToSpawn, _data->xpPrefab, _data->xpTargetPosition);
}

Engine::Task<> VfxHelper::DropAndMoveTarget(Engine::Vector3 p, int n, Engine::TemplateRef token,
                                            Engine::Vector3 target) {
    // The tuning is read once: a flight keeps the settings it started with.
    const VfxHelperData data = *_data;
    const Engine::Ease jumpEase = data.JumpEase();
    const Engine::Ease collectionEase = data.CollectionEase();

    Engine::ScratchVector<Engine::Handle<Engine::GameObject>> tokenList;
    std::vector<Engine::Handle<Engine::GameObject>>& tokens = *tokenList;
    for (int i = 0; i < n; ++i) {
        Engine::GameObject* instance = co_await TakeFromPool(&*_objectPool, token);
        if (!instance) {
            Engine::Log::Warning("VfxHelper: the pool has no token of " + token.AssetId() + "; " +
                                 std::to_string(tokens.size()) + " of " + std::to_string(n) + " placed go back");
            for (auto& placed : tokens)
                if (Engine::GameObject* g = placed.Get()) {
                    // The jump may still be running; without this it would go on moving an object
                    // that has been given back.
                    Engine::Tween::KillAll(g->transform());
                    g->SetActive(false);
                }
            co_return;
        }
        // Handles are kept because a token may be destroyed during the waits below; such a token
        // is then passed over.
        tokens.emplace_back(instance);
        instance->transform().SetPosition(p);
        instance->SetActive(true);
        Engine::Vector2 direction = Engine::Random::InsideUnitCircle();
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // Scaled to length 1 so that r alone sets the distance. A vector too short to divide by
        // becomes zero, and that token jumps on the spot.
        direction = length > 0.00001f ? Engine::Vector2{direction.x / length, direction.y / length} : Engine::Vector2{};
        const float r = Engine::Random::Range(data.minRadius, data.maxRadius);
        // Direction (0.6, 0.8) with r = 0.5 lands the token 0.3 to the side and 0.4 up from p.
        Engine::Tween::Jump(instance->transform(), {p.x + direction.x * r, p.y + direction.y * r, p.z}, data.jumpPower,
                            1, data.jumpTimer)
            .SetEase(jumpEase);
    }

    // Counted from the last token's jump, so the earlier ones have landed too. The default
    // jumpTimer of 0.4 gives a wait of 0.6 s.
    co_await Engine::Delay(data.jumpTimer + 0.2);

    for (auto& handle : tokens) {
        if (Engine::GameObject* instance = handle.Get()) {
            Engine::Tween::Move(instance->transform(), target, data.collectionTime)
                .SetEase(collectionEase)
                // A tween completes only while its target lives, so the bare pointer is safe here,
                // and small enough for the callback to hold without a heap block.
                .OnComplete([instance] { instance->SetActive(false); });
        }
        // Staggers the departures: with ten tokens the last one leaves 18 frames after the first.
        co_await Engine::Frames(2);
    }

    // The last token has just set off, so one more flight time covers its arrival.
    co_await Engine::Delay(data.collectionTime);
}

Engine::Task<> VfxHelper::SmokeParticle(Engine::Vector3 spawnPoint) {
    Engine::GameObject* smoke = co_await TakeFromPool(&*_objectPool, _data->enemyDeathSmokeParticle);
    // Smoke is decoration: without a free instance the call simply ends.
    if (!smoke) co_return;
    smoke->transform().SetPosition(spawnPoint);
    smoke->SetActive(true);
}

}  // namespace Gameplay::Controllers
