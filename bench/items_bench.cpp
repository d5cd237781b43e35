// A field of 300 (or 1,000) real items (the game's templates, through the pool and the merge queue) falling
// into a tank, settling and merging, frame by frame; and the same field built straight on the
// native world and stepped with the same fixed steps. Both run in turns in one process, so they
// share the machine's state; the counters give each one's frame cost (p50, p99, mean) and the
// ratio of the means.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Controllers/ItemController.h"
#include "Scripts/GamePlay/Messages/GameFailMessage.h"
#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "di/Container.h"
#include "bus/MessageBus.h"
#include "di/LifetimeScope.h"
#include "physics/BoxCollider2D.h"
#include "physics/CircleCollider2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"

#include "BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kSpacing = 0.84f;
constexpr int kFrames = 600;  // ten seconds at 60 frames per second
constexpr float kFrame = 1.f / 60.f, kStep = 0.02f;

// How many items, in a tank how wide: 300 in the game's own tank, 1,000 in a wider one.
struct Tank {
    int items;
    float halfWidth;  // inner
    int Columns() const { return static_cast<int>((2.f * halfWidth - 0.8f) / kSpacing); }
};
constexpr Tank kGameTank{300, 8.f}, kFullTank{1000, 14.f};

// Mostly kinds that merge, some filler; all at level 0 so that pairs meet everywhere.
const char* const kTemplates[] = {"items/Attack_0", "items/Defense_0", "items/Health_0", "items/Knife_0",
                                  "items/Stick_0",  "items/Lightning_0", "items/Duck_0",  "items/Frog_0",
                                  "items/Pig_0",    "items/Mizzard_0", "items/Emty_0",   "items/Adder_0"};
constexpr int kTemplateCount = static_cast<int>(std::size(kTemplates));

Engine::Vector2 Place(const Tank& tank, int i) {
    const int column = i % tank.Columns(), row = i / tank.Columns();
    return {-tank.halfWidth + 0.5f + column * kSpacing + (row % 2) * 0.2f, 0.5f + row * kSpacing};
}
int KindOf(int i) { return static_cast<int>((static_cast<unsigned>(i) * 2654435761u >> 7) % kTemplateCount); }

using bench::FrameStats;

class LevelScope : public Engine::LifetimeScope {
public:
    Quoril::DataSave::GameData data;
    std::shared_ptr<Gameplay::SO::ItemHolder> catalogue;

protected:
    void Configure(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(data);
        builder.RegisterInstance(*catalogue);
        builder.RegisterComponentInHierarchy<Game::Reusable::ObjectPool>();
        builder.RegisterComponentInHierarchy<Gameplay::Controllers::ItemController>();
        // The merge queue needs the level's input, which hears the level's end.
        builder.RegisterComponentInHierarchy<Gameplay::Controllers::InputController>();
        Broker<Gameplay::Messages::GameWinMessage>(builder);
        Broker<Gameplay::Messages::GameFailMessage>(builder);
    }

private:
    template <class T>
    void Broker(Engine::ContainerBuilder& builder) {
        builder.RegisterInstance(_bus.Broker<T>())
            .template As<Engine::ISubscriber<T>>()
            .template As<Engine::IAsyncSubscriber<T>>();
    }
    Engine::MessageBus _bus;
};

// The game's side: the tank, the pool holding every template the catalogue lists and the merge
// queue, the items taken from the pool, injected and activated as the loot controller does.
class GameField {
public:
    explicit GameField(const Tank& tank) {
        RegisterGameTypes();
        _app.GetService<Engine::ContentService>().Configure({});
        Engine::Random::Seed(7);
        auto catalogue =
            _app.GetService<Engine::ContentService>().Records().Get<Gameplay::SO::ItemHolder>("ItemHolder");
        const float halfWidth = tank.halfWidth;
        _app.Scenes().RegisterBuiltInScene("Field", [catalogue, halfWidth](Engine::Scene& scene) {
            scene.CreateObject("Scope")->AddComponent<LevelScope>().catalogue = catalogue;
            auto& pool = scene.CreateObject("ObjectPool")->AddComponent<Game::Reusable::ObjectPool>();
            for (const auto& kind : catalogue->ItemHolderByTypes)
                for (const auto& item : kind.items) pool.itemsToPool.push_back({item.prefab, 4, true});
            scene.CreateObject("ItemController")->AddComponent<Gameplay::Controllers::ItemController>();
            scene.CreateObject("Input")->AddComponent<Gameplay::Controllers::InputController>();
            auto wall = [&](Engine::Vector2 at, Engine::Vector2 size) {
                Engine::GameObject* o = scene.CreateObject("Wall");
                o->transform().SetPosition({at.x, at.y, 0.f});
                o->AddComponent<Engine::BoxCollider2D>(size);
            };
            wall({0.f, -0.5f}, {2.f * halfWidth + 2.f, 1.f});
            wall({-halfWidth - 0.5f, 15.f}, {1.f, 30.f});
            wall({halfWidth + 0.5f, 15.f}, {1.f, 30.f});
        });
        _app.Scenes().LoadScene("Field", Engine::SceneSource::BuiltIn);
        _app.RunFrames(2);
        Engine::Scene& scene = _app.Scenes().ActiveScene();
        _scope = scene.FindComponent<LevelScope>();
        _pool = scene.FindComponent<Game::Reusable::ObjectPool>();
        _controller = scene.FindComponent<Gameplay::Controllers::ItemController>();
        for (int i = 0; i < tank.items; ++i) {
            Engine::GameObject* item = _pool->GetPooledObjectAsync(Engine::TemplateRef(kTemplates[KindOf(i)])).Result();
            const Engine::Vector2 at = Place(tank, i);
            item->transform().SetPosition({at.x, at.y, 0.f});
            _scope->Resolver().InjectGameObject(*item);
            item->SetActive(true);
        }
    }

    void Frame() { _app.Step(); }
    int Merges() const { return _controller->MergesDone(); }
    int Failed() const { return _controller->MergesFailed(); }
    int ActiveItems() const {
        int n = 0;
        for (const auto& category : _pool->pooledObjectsList)
            for (Engine::GameObject* o : category) n += o->ActiveSelf() ? 1 : 0;
        return n;
    }
    int Contacts() { return Engine::PhysicsWorld::Current().NativeWorld().GetContactCount(); }
    b2World& World() { return Engine::PhysicsWorld::Current().NativeWorld(); }

private:
    Engine::LogCapture _log;
    Engine::Application _app;
    LevelScope* _scope = nullptr;
    Game::Reusable::ObjectPool* _pool = nullptr;
    Gameplay::Controllers::ItemController* _controller = nullptr;
};

// The same field on the native world: the same tank, shapes, masses, friction, bounce and
// damping, the same sweeping rule for fast bodies, the same fixed steps inside 60 Hz frames.
class NativeField {
public:
    explicit NativeField(const Tank& tank) : _world(b2Vec2(0.f, -9.81f)) {
        const float halfWidth = tank.halfWidth;
        b2BodyDef groundDef;
        b2Body* ground = _world.CreateBody(&groundDef);
        b2PolygonShape shape;
        shape.SetAsBox(halfWidth + 1.f, 0.5f, b2Vec2(0.f, -0.5f), 0.f);
        ground->CreateFixture(&shape, 0.f);
        shape.SetAsBox(0.5f, 15.f, b2Vec2(-halfWidth - 0.5f, 15.f), 0.f);
        ground->CreateFixture(&shape, 0.f);
        shape.SetAsBox(0.5f, 15.f, b2Vec2(halfWidth + 0.5f, 15.f), 0.f);
        ground->CreateFixture(&shape, 0.f);
        for (int i = 0; i < tank.items; ++i) {
            const bool circle = std::string(kTemplates[KindOf(i)]).find("Adder") != std::string::npos;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = b2Vec2(Place(tank, i).x, Place(tank, i).y);
            def.linearDamping = 0.3f;
            def.angularDamping = 0.6f;
            b2Body* body = _world.CreateBody(&def);
            b2CircleShape round;
            round.m_radius = 0.4f;
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fd;
            fd.shape = circle ? static_cast<b2Shape*>(&round) : static_cast<b2Shape*>(&box);
            fd.density = 1.f;
            fd.friction = circle ? 0.35f : 0.45f;
            fd.restitution = circle ? 0.15f : 0.1f;
            body->CreateFixture(&fd);
            b2MassData mass;
            body->GetMassData(&mass);
            const float scale = 1.f / mass.mass;
            mass.mass = 1.f;
            mass.I *= scale;
            body->SetMassData(&mass);
            _bodies.push_back(body);
        }
    }

    void Frame() {
        _accumulated += kFrame;
        while (_accumulated >= kStep) {
            _accumulated -= kStep;
            bench::SweepFastItems(_bodies, kStep);
            _world.Step(kStep, 8, 3);
        }
    }
    int Contacts() const { return _world.GetContactCount(); }
    b2World& World() { return _world; }

private:
    b2World _world;
    std::vector<b2Body*> _bodies;
    float _accumulated = 0.f;
};

// Both fields stepped frame by frame in turns; only frames from `skip` on are measured.
void RunFields(benchmark::State& state, const Tank& tank, int skip, int measured) {
    FrameStats game, native;
    int merges = 0, failed = 0, left = 0, contactsGame = 0, contactsNative = 0, awakeGame = 0, awakeNative = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto gameField = std::make_unique<GameField>(tank);
        auto nativeField = std::make_unique<NativeField>(tank);
        for (int frame = 0; frame < skip; ++frame) {
            nativeField->Frame();
            gameField->Frame();
        }
        state.ResumeTiming();
        for (int frame = 0; frame < measured; ++frame) {
            auto t0 = Clock::now();
            nativeField->Frame();
            auto t1 = Clock::now();
            gameField->Frame();
            auto t2 = Clock::now();
            native.us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            game.us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
        state.PauseTiming();
        merges = gameField->Merges();
        failed = gameField->Failed();
        left = gameField->ActiveItems();
        contactsGame = gameField->Contacts();
        contactsNative = nativeField->Contacts();
        awakeGame = bench::AwakeBodies(gameField->World());
        awakeNative = bench::AwakeBodies(nativeField->World());
        gameField.reset();
        nativeField.reset();
        state.ResumeTiming();
    }
    bench::ReportGameAndNative(state, game, native);
    state.counters["merges"] = merges;
    state.counters["merges_failed"] = failed;
    state.counters["items_left"] = left;
    state.counters["contacts_game"] = contactsGame;
    state.counters["contacts_native"] = contactsNative;
    state.counters["awake_game"] = awakeGame;
    state.counters["awake_native"] = awakeNative;
}

// The first ten seconds: falling, settling and merging.
void BM_ItemFieldSettlingAndMerging(benchmark::State& state) { RunFields(state, kGameTank, 0, kFrames); }
// Five seconds of the same field after forty, when it has long come to rest.
void BM_ItemFieldSettled(benchmark::State& state) { RunFields(state, kGameTank, 40 * 60, 5 * 60); }
// The first ten seconds of 1,000 items in a wider tank.
void BM_ThousandItemsSettlingAndMerging(benchmark::State& state) { RunFields(state, kFullTank, 0, kFrames); }

}  // namespace

BENCHMARK(BM_ItemFieldSettlingAndMerging)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ItemFieldSettled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThousandItemsSettlingAndMerging)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
