#pragma once
#include <string>
#include <vector>

#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/SO/EnemyWaveType.h"
#include "Scripts/GamePlay/SO/WaveInfo.h"
#include "bus/MessageInterfaces.h"
#include "core/Subscription.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "tasks/Task.h"
#include "tween/Tween.h"

namespace Game::Reusable {
class ObjectPool;
}
namespace Quoril::DataSave {
class PlayerProgressData;
}
namespace Gameplay::SO {
class Bindings;
class ItemHolder;
class WaveData;
class WaveDataHolder;
}  // namespace Gameplay::SO
namespace Gameplay::Character {
class Enemy;
class Player;
}  // namespace Gameplay::Character
namespace Gameplay::UI {
class GameplayUIMediator;
}

namespace Gameplay::Controllers {

class BackgroundController;
class LootController;

// The level driver: plays the current level's waves one after another (wave text, start items,
// the banner before the boss wave, the water level, the enemy groups from the pool), waits
// after a must-clear wave until the field is empty and lets the background scroll, and
// publishes the won message once every wave is spawned and no enemy is left. The level has one
// outcome: once the player is dead or the lost message is out, it is never won.
class WaveController : public Engine::Component, public Engine::IInjectable {
public:
    enum class Outcome { Playing, Won, Lost };

    Engine::Handle<Engine::GameObject> enemySpawnPoint;
    Engine::Handle<Engine::GameObject> waterObject;

    void Inject(Engine::IObjectResolver& resolver) override;

    void Awake() override;
    void Start() override;

    // The nearest alive enemy (squared 3D distance) whose horizontal distance is within
    // attackRange; ties keep the one spawned first.
    Character::Enemy* GetClosestTarget(Engine::Vector3 position, float attackRange) const;
    // Each enemy reports its death once, as it begins.
    void EnemyDeath(Character::Enemy* enemy);

    Engine::Task<> StartSpawnWave();
    void UpdateWaveInfo(int crrWaveCount, int waveCount);
    void HandleStartItem(const SO::WaveInfo& crrInfo);
    void SetWaterLevel(float waterLevel, float animTime);
    void UpdateLevelProgressUi();

    // The share of the level done: waves before the current one, plus the current wave's share
    // of its announced enemies no longer alive. Always within [0, 1]; a share that has no number
    // (a wave without enemies) counts as 0.
    static float LevelProgress(int waveCount, int crrWaveCount, int aliveCount, int enemyCountInWave);
    static std::string EnemyKindName(SO::EnemyWaveType type);

    // What a run report reads.
    Outcome LevelOutcome() const { return _outcome; }
    int WaveCount() const;
    // The level played (the saved level at creation; -1 without save data).
    int LevelNumber() const { return _level; }
    int WavesSpawned() const { return _wavesSpawned; }
    int EnemiesSpawned() const { return _enemiesSpawned; }
    int EnemiesKilled() const { return _enemiesKilled; }
    int AliveCount() const { return static_cast<int>(_aliveEnemys.size()); }
    int CurrentWave() const { return _crrWaveCount; }
    int EnemyCountInWave() const { return _enemyCountInWave; }
    bool SequenceDone() const { return _sequenceDone; }
    const std::vector<Engine::Handle<Character::Enemy>>& AliveEnemies() const { return _aliveEnemys; }
    const Engine::Tween& WaterTween() const { return _waterAnimTween; }

    template <class V>
    void VisitFields(V& v) {
        v("enemySpawnPoint", enemySpawnPoint);
        v("waterObject", waterObject);
    }

private:
    Engine::Task<> SpawnEnemy(SO::EnemyWaveType type);
    void SkipEnemy(SO::EnemyWaveType type, const std::string& why);
    bool LevelIsLost() const;
    void OnLevelLost();

    SO::WaveDataHolder* _waveData = nullptr;
    Quoril::DataSave::PlayerProgressData* _playerProgressData = nullptr;
    Engine::Handle<Game::Reusable::ObjectPool> _objectPool;
    Engine::IObjectResolver* _resolver = nullptr;
    LootController* _lootController = nullptr;
    Engine::Handle<UI::GameplayUIMediator> _gameplayUIMediator;
    Engine::IPublisher<Messages::GameWinMessage>* _gameWinPublisher = nullptr;
    Engine::IAsyncPublisher<Messages::GameWinMessage>* _gameWinPublisherAsync = nullptr;
    Engine::Handle<BackgroundController> _backgroundController;
    SO::Bindings* _bindings = nullptr;
    SO::ItemHolder* _itemHolder = nullptr;
    Engine::Handle<Character::Player> _player;

    SO::WaveData* _currentWaveData = nullptr;
    int _level = -1;
    std::vector<Engine::Handle<Character::Enemy>> _aliveEnemys;
    int _crrWaveCount = 0;
    int _enemyCountInWave = 0;
    Engine::Tween _waterAnimTween;

    Outcome _outcome = Outcome::Playing;
    int _wavesSpawned = 0;
    int _enemiesSpawned = 0;
    int _enemiesKilled = 0;
    bool _sequenceDone = false;
    Engine::Subscription _failSubscription;
    Engine::Subscription _failAsyncSubscription;
    Engine::Subscription _winSubscription;
};

}  // namespace Gameplay::Controllers
