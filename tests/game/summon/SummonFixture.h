#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/character/FightFixture.h"
#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "serialization/Json.h"
#include "serialization/RecordDatabase.h"
#include "serialization/TraceLog.h"

namespace SummonTest {

using FightTest::Enemy;
using FightTest::Player;
using Gameplay::SO::EnemyWaveType;

// A fight around the real player, with the allies' pool categories as the level authors them and
// a fixture enemy that walks up to the hero and stands there, too tough to die during a test.
class Summon : public FightTest::Fight {
protected:
    static constexpr float kToughHealth = 1000.f;

    void SetUp() override {
        Fight::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        tracePath = std::filesystem::temp_directory_path() / ("summon-trace-" + name + ".jsonl");
        app.GetService<Engine::TraceLog>().Open(tracePath.string());
    }
    void TearDown() override {
        app.GetService<Engine::TraceLog>().Close();
        if (!std::getenv("KEEP_TRACE")) std::filesystem::remove(tracePath);
    }

    // enemies: how many fixture enemies walk in, half a second after the start.
    void LoadWithAllies(int enemies = 1, bool growing = true) {
        Load({FightTest::Wave({{EnemyWaveType::Lvl1_Enemy_1, enemies, 0.5f}})});
        for (const char* id : {"allies/Lobster", "allies/Snake", "allies/SnakeKnife", "allies/PigMinion",
                               "allies/ElephantTank", "allies/TankShell"})
            pool->AddPoolItem({Engine::TemplateRef(id), 2, growing});
        for (Engine::GameObject* e : pool->GetAllPooledObjects(Engine::TemplateRef("enemies/Lvl1_Enemy_1")))
            e->GetComponent<Enemy>()->baseHealth = kToughHealth;
    }
    // Runs until the fixture enemy has walked up to the hero and stands there.
    Enemy* WaitForEnemy() {
        Enemy* found = nullptr;
        const bool arrived = RunUntil(
            [&] {
                for (Enemy* e : ActiveEnemies())
                    if (player->TargetEnemy() == e && std::fabs(e->transform().Position().x - kPlayerX) <= 1.3f)
                        found = e;
                return found != nullptr;
            },
            15.0);
        EXPECT_TRUE(arrived) << "the fixture enemy never came within reach";
        return found;
    }

    Gameplay::SO::ItemAction* Action(const std::string& id) {
        auto& records = app.GetService<Engine::ContentService>().Records();
        return records.Get<Gameplay::SO::ItemAction>(id).get();
    }
    template <class T>
    T* ActionAs(const std::string& id) {
        return dynamic_cast<T*>(Action(id));
    }

    std::vector<Engine::Json> Trace(const std::string& event) {
        std::vector<Engine::Json> out;
        std::ifstream in(tracePath);
        std::string line;
        while (std::getline(in, line)) {
            Engine::Json j = Engine::Json::parse(line);
            if (j["event"] == event) out.push_back(j);
        }
        return out;
    }
    // The hits whose source's name starts with the given name.
    std::vector<Engine::Json> HitsBy(const std::string& source) {
        std::vector<Engine::Json> out;
        for (auto& j : Trace("skillHit"))
            if (j["source"].get<std::string>().rfind(source, 0) == 0) out.push_back(j);
        return out;
    }
    // The instances of one template that are in play now.
    std::vector<Engine::GameObject*> Active(const char* templateId) {
        std::vector<Engine::GameObject*> out;
        for (Engine::GameObject* o : pool->GetAllPooledObjects(Engine::TemplateRef(templateId)))
            if (o->ActiveSelf()) out.push_back(o);
        return out;
    }
    std::shared_ptr<Engine::AnimationClip> OneShot() {
        auto* animation = player->GetAnimationSystem();
        return animation ? animation->OneShotClip() : nullptr;
    }

    std::filesystem::path tracePath;
};

}  // namespace SummonTest
