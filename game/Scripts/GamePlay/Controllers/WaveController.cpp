/*
 * Plays a level from its first wave to its outcome. Awake picks the wave data for the saved level,
 * and Start launches one long task that announces each wave, drops its start items, sets the water
 * and spawns its enemies group by group. Living enemies are held in _aliveEnemys: spawning adds to
 * it, EnemyDeath removes from it, and the waits between waves and at the end watch it. The level
 * is won when that list is empty and the player has not lost. Targeting and the progress bar read
 * the same list.
 */
#include "Scripts/GamePlay/Controllers/WaveController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "Quoril/DataSave/PlayerProgressData.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/Controllers/BackgroundController.h"
#include "Scripts/GamePlay/Controllers/LootController.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "Scripts/GamePlay/UI/InGameView/SectionCompletedView.h"
#include "Scripts/Utils/Extensions.h"
#include "content/ComponentRegistry.h"
#include "core/Log.h"
#include "tasks/Awaitables.h"
#include "tasks/TaskScheduler.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(WaveController, "WaveController");

namespace {
// Also waited after the last enemy of a group, so a group of four takes at least 1.2 s.
constexpr double kSpawnSpacing = 0.3;
// The field is polled at this interval, so the next wave may start up to a second after the last
// kill.
constexpr double kMustClearCheck = 1.0;
}  // namespace

void WaveController::Inject(Engine::IObjectResolver& resolver) {
    _waveData = &resolver.Resolve<SO::WaveDataHolder>();
    _playerProgressData = &resolver.Resolve<Quoril::DataSave::PlayerProgressData>();
    _objectPool = &resolver.Resolve<Game::Reusable::ObjectPool>();
    _resolver = &resolver;
    _lootController = &resolver.Resolve<LootController>();
    _gameplayUIMediator = &resolver.Resolve<UI::GameplayUIMediator>();
    _gameWinPublisher = &resolver.Resolve<Engine::IPublisher<Messages::GameWinMessage>>();
    _gameWinPublisherAsync = &resolver.Resolve<Engine::IAsyncPublisher<Messages::GameWinMessage>>();
    _backgroundController = &resolver.Resolve<BackgroundController>();
    _bindings = &resolver.Resolve<SO::Bindings>();
    _itemHolder = &resolver.Resolve<SO::ItemHolder>();
    _player = &resolver.Resolve<Character::Player>();

    // The lost message may come on either channel first; hearing it once is enough.
    auto& fail = resolver.Resolve<Engine::ISubscriber<Messages::GameFailMessage>>();
    _failSubscription = fail.Subscribe([this](const Messages::GameFailMessage&) { OnLevelLost(); });
    auto& failAsync = resolver.Resolve<Engine::IAsyncSubscriber<Messages::GameFailMessage>>();
    _failAsyncSubscription = failAsync.Subscribe(
        [this](const Messages::GameFailMessage&, Engine::CancellationToken) -> Engine::Task<> {
            OnLevelLost();
            return Engine::Task<>::Completed();
        });
}

void WaveController::Awake() {
    // Needs the injected services, so Inject must have run before this.
    _level = _playerProgressData->Level;
    _currentWaveData = _waveData->GetWaveData(_level);
}

void WaveController::Start() { StartSpawnWave().Forget(); }

int WaveController::WaveCount() const { return _currentWaveData ? _currentWaveData->WaveCount() : 0; }

void WaveController::OnLevelLost() {
    // The first outcome stands: a loss reported after a win, or a second time, changes nothing and
    // is not traced.
    if (_outcome != Outcome::Playing) return;
    _outcome = Outcome::Lost;
    ENGINE_TRACE("outcome", {{"level", _level}, {"result", "lost"}});
}

bool WaveController::LevelIsLost() const {
    // Either sign is enough, so a dead player counts as lost even before the message has been
    // heard.
    return _outcome == Outcome::Lost || _player->IsDeath();
}

std::string WaveController::EnemyKindName(SO::EnemyWaveType type) {
    switch (type) {
        case SO::EnemyWaveType::Lvl1_Enemy_1: return "Lvl1_Enemy_1";
        case SO::EnemyWaveType::Lvl1_Enemy_2: return "Lvl1_Enemy_2";
        case SO::EnemyWaveType::Lvl1_Boss: return "Lvl1_Boss";
        case SO::EnemyWaveType::Lvl2_Enemy_1: return "Lvl2_Enemy_1";
        case SO::EnemyWaveType::Lvl2_Enemy_2: return "Lvl2_Enemy_2";
        case SO::EnemyWaveType::Lvl2_Boss: return "Lvl2_Boss";
    }
    // Reached for a value outside the enum, such as 42, which gives "enemy kind 42".
    return "enemy kind " + std::to_string(static_cast<int>(type));
}

Engine::Task<> WaveController::StartSpawnWave() {
    if (!_currentWaveData) {
        Engine::Log::Error("WaveController: level " +
                           std::to_string(_level) +
                           " has no waves to play");
        co_return;
    }
    const int n = _currentWaveData->WaveCount();
    for (int j = 0; j < n; ++j) {
        // A local copy, because the wave's data is read across many suspensions.
        const SO::WaveInfo crrInfo = _currentWaveData->GetWaveInfo(j);
        UpdateWaveInfo(j, n);
        // The items are started but not awaited, so they may still be dropping while the enemies
        // appear.
        HandleStartItem(crrInfo);
        // The last wave holds its water and enemies back until the banner's task has finished.
        if (j + 1 == n) {
            // A level without its UI plays straight on.
            if (auto* banner = _gameplayUIMediator->SectionCompletedView()) {
                Engine::Task<> open = banner->Open(0);
                co_await open;
            }
        }
        SetWaterLevel(crrInfo.waterLevelInfo.waterLevel, crrInfo.waterLevelInfo.animTime);
        // Counts what this wave has announced. Leftovers of an earlier wave stay in _aliveEnemys
        // but are not added here.
        _enemyCountInWave = 0;
        _crrWaveCount = j;
        for (const SO::WaveEnemyInfo& group : crrInfo.EnemyInfos) {
            // The whole group is counted before its delay, so with groups of 3 and 5 progress is
            // measured against 3 at first and against 8 once the second group is due.
            _enemyCountInWave += group.count;
            co_await Engine::Delay(group.delayTime);
            for (int k = 0; k < group.count; ++k) {
                co_await SpawnEnemy(group.enemyType);
                co_await Engine::Delay(kSpawnSpacing);
            }
        }
        // Counted when spawning has ended; the wave's enemies may still be alive.
        ++_wavesSpawned;
        // Only such a wave holds up the next one and scrolls the background; after the others the
        // next wave starts over the enemies still on the field.
        if (crrInfo.mustClear) {
            while (!_aliveEnemys.empty()) co_await Engine::Delay(kMustClearCheck);
            Engine::Task<> scroll = _backgroundController->MoveTiledSprite();
            co_await scroll;
        }
    }

    // Awaiters and messages are made in statements of their own (g++ 12 destroys temporaries
    // of a co_await expression twice).
    auto fieldEmpty = Engine::WaitUntil([this] { return _aliveEnemys.empty() || LevelIsLost(); },
                                        Engine::PollTiming::EveryPhysicsStep);
    co_await fieldEmpty;
    // Set for either result: it says that the waves are over, not that they were won.
    _sequenceDone = true;
    // The wait also ends when the field is empty, so the loss is tested again here; if both hold
    // at once, the loss wins.
    if (LevelIsLost()) co_return;
    // Set before the messages go out, so a loss reported while they are being handled no longer
    // counts.
    _outcome = Outcome::Won;
    ENGINE_TRACE("outcome", {{"level", _level}, {"result", "won"}});
    const Messages::GameWinMessage won{};
    {
        // The asynchronous subscribers are awaited first, and the synchronous ones hear of the win
        // after that.
        Engine::Task<> published = _gameWinPublisherAsync->PublishAsync(won);
        co_await published;
    }
    _gameWinPublisher->Publish(won);
}

void WaveController::SkipEnemy(SO::EnemyWaveType type, const std::string& why) {
    Engine::Log::Error("WaveController: could not spawn " + EnemyKindName(type) + " in level " +
                       std::to_string(_level) + ": " + why);
    // The skipped enemy never takes the field, so the wave's share does not wait for it.
    _enemyCountInWave = std::max(0, _enemyCountInWave - 1);
}

// Takes one enemy from the pool, prepares it and puts it on the field. Each failure goes through
// SkipEnemy and ends the call normally, so one bad enemy does not stop the wave.
Engine::Task<> WaveController::SpawnEnemy(SO::EnemyWaveType type) {
    const Engine::TemplateRef* enemyTemplate = _itemHolder ? _itemHolder->GetEnemyPrefab(type) : nullptr;
    if (!enemyTemplate) {
        SkipEnemy(type, "the catalogue has no template for it");
        co_return;
    }
    // Falls back to the world origin when no spawn point is set. The small random offset keeps
    // enemies from stacking on one exact spot.
    const Engine::Vector3 spawnPoint =
        (enemySpawnPoint ? enemySpawnPoint->transform().Position() : Engine::Vector3{}) +
        Utils::Extensions::ToVector3(Utils::Extensions::Random({0.f, 0.f}, -0.1f, 0.1f));
    Engine::GameObject* instance = nullptr;
    std::string failure;
    try {
        instance = co_await _objectPool->GetPooledObjectAsync(*enemyTemplate);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!instance) {
        // An empty failure text means that the pool returned nothing without throwing.
        SkipEnemy(type, failure.empty() ? "the pool has no free instance of " + enemyTemplate->AssetId() : failure);
        co_return;
    }
    Character::Enemy* enemy = instance->GetComponent<Character::Enemy>();
    if (!enemy) {
        SkipEnemy(type, "its template " + enemyTemplate->AssetId() + " has no Enemy");
        co_return;
    }
    // A pooled object may still have the place and rotation of its last use, so both are set
    // before it becomes active.
    instance->transform().SetPosition(spawnPoint);
    instance->transform().SetRotation(0.f);
    try {
        // Injected before activation, so the enemy has its services when it wakes; Initialize then
        // runs on an active object.
        _resolver->Inject(*enemy);
        instance->SetActive(true);
        enemy->Initialize(this);
    } catch (const std::exception& e) {
        // An enemy that failed half-way is switched off again, so it does not stay on the field
        // untracked.
        instance->SetActive(false);
        SkipEnemy(type, e.what());
        co_return;
    }
    // Listed only after everything has succeeded. The waits for an empty field depend on this
    // list, and an entry that can never die would hold the level up.
    _aliveEnemys.emplace_back(enemy);
    ++_enemiesSpawned;
}

void WaveController::UpdateWaveInfo(int crrWaveCount, int waveCount) {
    _bindings->UpdateWaveInfo("Wave " + std::to_string(crrWaveCount + 1) + "/" + std::to_string(waveCount));
    // Replaces the text just sent: in a level of three waves, index 2 first writes "Wave 3/3" and
    // then the red boss text, which stays.
    if (crrWaveCount + 1 == waveCount)
        _bindings->UpdateWaveInfo(Utils::Extensions::ColorText("Boss Wave", Engine::Color(1.f, 0.f, 0.f, 1.f)));
}

void WaveController::HandleStartItem(const SO::WaveInfo& crrInfo) {
    for (const SO::StartItemInfo& entry : crrInfo.StartItems) {
        const Engine::TemplateRef* itemTemplate =
            _itemHolder ? _itemHolder->GetItemPrefab(entry.itemType, entry.level) : nullptr;
        _lootController->AddItemsToPool(itemTemplate, entry.count, entry.level).Forget();
    }
}

void WaveController::SetWaterLevel(float waterLevel, float animTime) {
    // Stops the earlier change first, so that two tweens do not write the same scale.
    _waterAnimTween.Kill();
    Engine::GameObject* water = waterObject.Get();
    if (!water) return;
    // The level becomes the water's vertical scale, limited to 0 to 2.
    const float to = std::clamp(waterLevel, 0.f, 2.f);
    // A change takes at least 2 s, so an animTime of 0.5 becomes 2.
    const float time = std::clamp(animTime, 2.f, 1000.f);
    // The callbacks hold a handle, not the bare pointer: once the water is gone, reading gives 0
    // and writing does nothing.
    Engine::Handle<Engine::GameObject> handle(water);
    _waterAnimTween = Engine::Tween::Float(
                          [handle] {
                              Engine::GameObject* g = handle.Get();
                              return g ? g->transform().LocalScale().y : 0.f;
                          },
                          [handle](float y) {
                              if (Engine::GameObject* g = handle.Get()) {
                                  Engine::Vector3 s = g->transform().LocalScale();
                                  s.y = y;
                                  g->transform().SetLocalScale(s);
                              }
                          },
                          to, time)
                          .SetEase(Engine::Ease::OutQuint)
                          .SetTarget(*water);
}

Character::Enemy* WaveController::GetClosestTarget(Engine::Vector3 p, float attackRange) const {
    float best = std::numeric_limits<float>::infinity();
    Character::Enemy* result = nullptr;
    for (const auto& handle : _aliveEnemys) {
        Character::Enemy* enemy = handle.Get();
        if (!enemy) continue;
        const Engine::Vector3 e = enemy->transform().Position();
        const float dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
        // The square is enough for comparing distances, so no root is taken.
        const float d = dx * dx + dy * dy + dz * dz;
        // Range counts only along x, while the nearest is chosen by full distance. With a range of
        // 3, an enemy 2 across and 4 up is in range with d = 20, but one 3 across at the same
        // height wins with d = 9. On a tie the earlier entry is kept, and without a match the
        // result is null.
        if (d < best && std::fabs(p.x - e.x) <= attackRange) {
            best = d;
            result = enemy;
        }
    }
    return result;
}

void WaveController::EnemyDeath(Character::Enemy* enemy) {
    if (!enemy) return;
    // The loot is dropped while the enemy's holder and position can still be read.
    _lootController->ExecuteLoot(enemy->LootHolder(), enemy->transform().Position());
    auto it = std::find_if(_aliveEnemys.begin(), _aliveEnemys.end(),
                           [enemy](const Engine::Handle<Character::Enemy>& h) { return h.Get() == enemy; });
    // An enemy that is not on the list changes neither the kill count nor the progress.
    if (it == _aliveEnemys.end()) return;
    _aliveEnemys.erase(it);
    ++_enemiesKilled;
    // Called after the removal, so the enemy that has just died no longer counts as alive.
    UpdateLevelProgressUi();
}

float WaveController::LevelProgress(int waveCount, int crrWaveCount, int aliveCount, int enemyCountInWave) {
    if (waveCount <= 0) return 0.f;
    // Each wave owns an equal part of the bar. With 4 waves, at index 1 with 2 of 8 enemies alive,
    // share is 0.25 and wave is 0.75, so progress is 0.25 + 0.1875 = 0.4375.
    const float share = 1.f / static_cast<float>(waveCount);
    float wave = 1.f - static_cast<float>(aliveCount) / static_cast<float>(enemyCountInWave);
    // No enemies announced in this wave (0/0, or leftovers over 0), or more leftovers alive than
    // announced: the wave itself counts as not begun.
    if (std::isnan(wave)) wave = 0.f;
    // The clamp would let NaN through, hence the test before it. Two alive over 0 announced gives
    // minus infinity, which ends at 0 here.
    wave = std::clamp(wave, 0.f, 1.f);
    float progress = share * static_cast<float>(crrWaveCount) + share * wave;
    if (std::isnan(progress)) progress = 0.f;
    return std::clamp(progress, 0.f, 1.f);
}

void WaveController::UpdateLevelProgressUi() {
    // Without wave data WaveCount() is 0, and LevelProgress then returns 0 before it divides.
    _bindings->UpdateLevelProgress(
        LevelProgress(WaveCount(), _crrWaveCount, static_cast<int>(_aliveEnemys.size()), _enemyCountInWave));
}

}  // namespace Gameplay::Controllers
