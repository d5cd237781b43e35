#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Behaviours/Item.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/Container.h"
#include "physics/BoxCollider2D.h"
#include "physics/Collider2D.h"
#include "physics/Rigidbody2D.h"
#include "physics/PhysicsTypes.h"
#include "physics/PhysicsWorld.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "game/GameplayHarness.h"

namespace ItemsTest {

inline constexpr int kItemLayer = 6;

// The shipped level scene under the shipped scopes, cleared for items: the tank, the hole and
// the tools stand far above, a flat floor runs under the field at y -0.5, the pool holds every
// template of the catalogue, the waves bring nothing in, and the player stands out of the way
// unless the test puts it at the origin.
class ItemsFixture : public GameplayHarness {
protected:
    void SetUp() override {
        GameplayHarness::SetUp();
        PrepareLevel(0);
        Engine::Random::Seed(1234);
        catalogue = Records().Get<Gameplay::SO::ItemHolder>("ItemHolder");
        Gameplay::SO::WaveInfo quiet;
        quiet.EnemyInfos = {{Gameplay::SO::EnemyWaveType::Lvl1_Enemy_1, 1, 1.0e5f}};
        waves->waves = {quiet};
        Gameplay::SO::LevelInfo level;
        level.WaveData.Assign("ItemsLevel", waves);
        waveDataHolder.Waves.push_back(level);
        ReplaceInRoot([this](Engine::ContainerBuilder& b) {
            b.RegisterInstance(waveDataHolder);
            b.RegisterInstance(runtime);
        });
        ReplaceInLevel([this](Engine::ContainerBuilder& b) {
            Reshape(*b.GetScene());
            b.RegisterInstance(*catalogue);
        });
    }

    Engine::RecordDatabase& Records() { return app.GetService<Engine::ContentService>().Records(); }

    // categoryAmount: instances per template; shouldExpand: whether a category may grow.
    // adjust runs on the pool before it fills (to change single categories). A second call opens
    // the level afresh.
    void LoadLevel(int categoryAmount = 4, bool shouldExpand = true,
                   std::function<void(Game::Reusable::ObjectPool&)> adjust = {}) {
        amount = categoryAmount;
        expand = shouldExpand;
        adjustPool = std::move(adjust);
        if (!levelScope) {
            OpenLevel(0);
        } else {
            ReopenLevel();
        }
        if (HasFatalFailure()) return;
        app.Step();
        pool = scene->FindComponent<Game::Reusable::ObjectPool>();
        controller = scene->FindComponent<Gameplay::Controllers::ItemController>();
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(controller, nullptr);
    }

    // Takes an instance from the pool, places, injects and activates it as the spawners do.
    Engine::GameObject* SpawnObject(const std::string& asset, Engine::Vector3 position) {
        auto task = pool->GetPooledObjectAsync(Engine::TemplateRef(asset));
        EXPECT_TRUE(task.IsDone());
        Engine::GameObject* object = task.Result();
        EXPECT_NE(object, nullptr) << asset;
        if (!object) return nullptr;
        object->transform().SetPosition(position);
        Level().InjectGameObject(*object);
        object->SetActive(true);
        return object;
    }
    template <class T = Gameplay::Behaviours::MergableItem>
    T* Spawn(const std::string& asset, Engine::Vector3 position) {
        Engine::GameObject* object = SpawnObject(asset, position);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // Active instances of a template.
    int ActiveCount(const std::string& asset) const {
        int n = 0;
        for (Engine::GameObject* object : pool->GetAllPooledObjects(Engine::TemplateRef(asset)))
            if (object->ActiveSelf()) ++n;
        return n;
    }
    std::vector<Engine::GameObject*> Active(const std::string& asset) const {
        std::vector<Engine::GameObject*> out;
        for (Engine::GameObject* object : pool->GetAllPooledObjects(Engine::TemplateRef(asset)))
            if (object->ActiveSelf()) out.push_back(object);
        return out;
    }

    // Runs whole frames until the condition holds or the seconds of game time are up.
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        const double end = app.Time().time + seconds;
        while (app.Time().time < end) {
            if (condition()) return true;
            app.Step();
        }
        return condition();
    }
    void RunSeconds(double seconds) { app.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Where the player stands; far off, out of every item's way, unless a test brings it in.
    Engine::Vector3 playerAt{-1000.f, -4.5f, 0.f};
    Gameplay::Models::PlayerRuntimeData runtime;
    std::shared_ptr<Gameplay::SO::ItemHolder> catalogue;
    Game::Reusable::ObjectPool* pool = nullptr;
    Gameplay::Controllers::ItemController* controller = nullptr;

private:
    // Runs as the level's scope registers, before any of the scene's components is injected.
    void Reshape(Engine::Scene& s) {
        for (const char* name : {"Tank", "Hole", "ClawRig", "TentacleRig", "TouchInput"}) {
            Engine::GameObject* object = s.FindObject(name);
            ASSERT_NE(object, nullptr) << "the shipped level scene has no '" << name << "'";
            const Engine::Vector3 at = object->transform().Position();
            object->transform().SetPosition({at.x, at.y + 1000.f, at.z});
        }
        Engine::GameObject* place = s.FindObject("PlayerPlace");
        ASSERT_NE(place, nullptr);
        place->transform().SetPosition(playerAt);
        Engine::GameObject* floor = s.CreateObject("Floor");
        floor->transform().SetPosition({0.f, -0.5f, 0.f});
        floor->AddComponent<Engine::BoxCollider2D>(Engine::Vector2{60.f, 1.f});

        auto& p = *s.FindComponent<Game::Reusable::ObjectPool>(true);
        p.itemsToPool.clear();
        for (const auto& kind : catalogue->ItemHolderByTypes)
            for (const auto& item : kind.items) p.itemsToPool.push_back({item.prefab, amount, expand});
        if (adjustPool) adjustPool(p);
        // The catalogue the test gives, and the merge queue's own push, as the component makes them.
        auto& c = *s.FindComponent<Gameplay::Controllers::ItemController>(true);
        c.itemHolder = {};
        c.itemLayerMask = Engine::LayerMask::Of(kItemLayer);
        c._forceRadius = 0.01f;
        c._force = 0.05f;
    }

    std::shared_ptr<Gameplay::SO::WaveData> waves = std::make_shared<Gameplay::SO::WaveData>();
    Gameplay::SO::WaveDataHolder waveDataHolder;
    int amount = 4;
    bool expand = true;
    std::function<void(Game::Reusable::ObjectPool&)> adjustPool;
};

}  // namespace ItemsTest
