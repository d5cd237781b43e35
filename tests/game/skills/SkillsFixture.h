#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "game/character/FightFixture.h"
#include "serialization/Json.h"
#include "serialization/TraceLog.h"

namespace SkillsTest {

using namespace FightTest;

// The fight fixture with the skill objects pooled as the level pools them, one enemy that walks
// up to the player and stands there, and the player's own hits at damage 0, so every point of
// health the enemy loses is a skill's.
class Skills : public Fight {
protected:
    void SetUp() override {
        Fight::SetUp();
        world.runtime.Damage = 0.f;
    }

    // `enemies` boss-sized enemies, at once; the skill objects of `prefabs` in the pool.
    void LoadWithEnemy(std::vector<const char*> prefabs, int enemies = 1, bool poolMayGrow = true, int pooled = 2) {
        Load({Wave({{EnemyWaveType::Lvl1_Boss, enemies, 0.f}})});
        for (const char* id : prefabs)
            pool->AddPoolItem({Engine::TemplateRef(id), pooled, poolMayGrow});
    }

    // Until the first enemy stands within the player's reach.
    Enemy* WaitForEnemyInReach() {
        Enemy* enemy = nullptr;
        Engine::Vector3 last{1e6f, 0.f, 0.f};
        int still = 0;
        RunUntil(
            [&] {
                auto enemies = ActiveEnemies();
                if (enemies.empty()) return false;
                enemy = enemies.front();
                const Engine::Vector3 at = enemy->transform().Position();
                still = (at - last).Magnitude() < 1e-4f ? still + 1 : 0;
                last = at;
                return std::fabs(at.x - player->transform().Position().x) < 3.f && still > 10;
            },
            20.0);
        return enemy;
    }

    Gameplay::SO::ItemAction* Record(const std::string& id) {
        auto& records = app.GetService<Engine::ContentService>().Records();
        auto record = records.Get<Gameplay::SO::ItemAction>(id);
        return record.get();
    }

    std::string OneShotName() {
        auto* animation = player->GetAnimationSystem();
        auto clip = animation ? animation->OneShotClip() : nullptr;
        return clip ? clip->Name() : "";
    }

    Engine::GameObject* Hand() { return player->GetSkillPositionData().leftHandPoint.Get(); }
    bool InHand(const Engine::GameObject& object) {
        return Hand() && object.transform().Parent() == &Hand()->transform();
    }
    int ActiveCount(const char* prefab) {
        int n = 0;
        for (Engine::GameObject* o : pool->GetAllPooledObjects(Engine::TemplateRef(prefab))) n += o->ActiveSelf() ? 1 : 0;
        return n;
    }

    void OpenTrace() {
        tracePath = std::filesystem::temp_directory_path() / ("clawdrop-skills-" + std::to_string(::getpid()) + ".jsonl");
        app.GetService<Engine::TraceLog>().Open(tracePath.string());
    }
    std::vector<Engine::Json> CloseTrace() {
        app.GetService<Engine::TraceLog>().Close();
        std::vector<Engine::Json> lines;
        std::ifstream in(tracePath);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(Engine::Json::parse(line));
        std::filesystem::remove(tracePath);
        return lines;
    }

    std::filesystem::path tracePath;
};

}  // namespace SkillsTest
