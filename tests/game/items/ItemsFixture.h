#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/Behaviours/Item.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/Models/PlayerStaticData.h"
#include "bus/MessageBus.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/Container.h"
#include "di/LifetimeScope.h"
#include "physics/BoxCollider2D.h"
#include "physics/Collider2D.h"
#include "physics/Rigidbody2D.h"
#include "physics/PhysicsTypes.h"
#include "physics/PhysicsWorld.h"

namespace ItemsTest {

inline constexpr int kItemLayer = 6;

// The level's scope as far as items need it: the save data (the pool merges its categories at
// injection), the catalogue, the run's stats, the pool and the merge queue from the scene.
class ItemsScope : public Engine::LifetimeScope {
public:
    Quoril::DataSave::GameData data;
    std::shared_ptr<Gameplay::SO::ItemHolder> catalogue;
    // The run's stats outlive the level, as the root scope's do.
    Gameplay::Models::PlayerRuntimeData* runtime = nullptr;
    Engine::MessageBus bus;

protected:
    template <class T>
    void Broker(Engine::ContainerBuilder& builder) {
        builder.RegisterInstance(bus.Broker<T>())
            .template As<Engine::IPublisher<T>>()
            .template As<Engine::ISubscriber<T>>()
            .template As<Engine::IAsyncPublisher<T>>()
            .template As<Engine::IAsyncSubscriber<T>>()
            .AsSelf();
    }
    void Configure(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(data);
        builder.RegisterInstance(*catalogue);
        builder.RegisterInstance(*runtime);
        builder.Register<Gameplay::Models::PlayerStaticData>();
        Broker<Gameplay::Messages::MovementMessage>(builder);
        Broker<Gameplay::Messages::GameWinMessage>(builder);
        Broker<Gameplay::Messages::GameFailMessage>(builder);
        builder.RegisterComponentInHierarchy<Game::Reusable::ObjectPool>();
        builder.RegisterComponentInHierarchy<Gameplay::Controllers::ItemController>();
    }
};

// A flat floor, the pool with a category for every template of the catalogue and the merge
// queue, in a level scene of their own, on the real content.
class ItemsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        app.GetService<Engine::ContentService>().Configure({});
        Engine::Random::Seed(1234);
        catalogue = Records().Get<Gameplay::SO::ItemHolder>("ItemHolder");
    }

    Engine::RecordDatabase& Records() { return app.GetService<Engine::ContentService>().Records(); }

    // categoryAmount: instances per template; shouldExpand: whether a category may grow.
    // adjust runs on the pool before it fills (to change single categories).
    void LoadLevel(int categoryAmount = 4, bool shouldExpand = true,
                   std::function<void(Game::Reusable::ObjectPool&)> adjust = {}) {
        app.Scenes().RegisterBuiltInScene("ItemsLevel", [this, categoryAmount, shouldExpand, adjust](Engine::Scene& scene) {
            auto& s = scene.CreateObject("Scope")->AddComponent<ItemsScope>();
            s.catalogue = catalogue;
            s.runtime = &runtime;
            Engine::GameObject* poolObject = scene.CreateObject("ObjectPool");
            auto& p = poolObject->AddComponent<Game::Reusable::ObjectPool>();
            for (const auto& kind : catalogue->ItemHolderByTypes)
                for (const auto& item : kind.items) p.itemsToPool.push_back({item.prefab, categoryAmount, shouldExpand});
            if (adjust) adjust(p);
            auto& c = scene.CreateObject("ItemController")->AddComponent<Gameplay::Controllers::ItemController>();
            c.itemLayerMask = Engine::LayerMask::Of(kItemLayer);
            Engine::GameObject* floor = scene.CreateObject("Floor");
            floor->transform().SetPosition({0.f, -0.5f, 0.f});
            floor->AddComponent<Engine::BoxCollider2D>(Engine::Vector2{60.f, 1.f});
        });
        auto load = app.Scenes().LoadScene("ItemsLevel", Engine::SceneSource::BuiltIn);
        app.RunFrames(2);
        ASSERT_TRUE(load->Succeeded()) << load->Error();
        Engine::Scene& scene = app.Scenes().ActiveScene();
        scope = scene.FindComponent<ItemsScope>();
        pool = scene.FindComponent<Game::Reusable::ObjectPool>();
        controller = scene.FindComponent<Gameplay::Controllers::ItemController>();
        ASSERT_NE(scope, nullptr);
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
        scope->Resolver().InjectGameObject(*object);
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

    Gameplay::Models::PlayerRuntimeData runtime;
    Engine::Application app;
    Engine::LogCapture log;
    std::shared_ptr<Gameplay::SO::ItemHolder> catalogue;
    ItemsScope* scope = nullptr;
    Game::Reusable::ObjectPool* pool = nullptr;
    Gameplay::Controllers::ItemController* controller = nullptr;
};

}  // namespace ItemsTest
