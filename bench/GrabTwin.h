#pragma once
// What the catch-cycle benchmarks share: the real level with its tank's floor stretched and a pile
// of 300 real items laid on it; the same tank built straight on the native physics engine, whose
// grabbing tool replays what the game's tool did in each physics step; and the timed loop that
// runs both in turns and reports each one's frame cost. BENCH_TRACE=FILE writes the game's trace.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/Collectors/HorizontalMovementData.h"
#include "Scripts/GamePlay/Controllers/Collectors/VerticalMovementData.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "core/Transform.h"
#include "di/LifetimeScope.h"
#include "input/InputSystem.h"
#include "physics/BoxCollider2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"
#include "serialization/TraceLog.h"

#include "BenchSupport.h"

namespace bench::grab {

constexpr int kItems = 300;
constexpr int kRows = 5;
constexpr float kSpacing = 0.84f;
constexpr float kLeft = -2.4f;  // the pile starts right of the hole's rim
constexpr float kFloorTop = 1.1f;
constexpr float kStep = 0.02f, kFrame = 1.f / 60.f;
constexpr int kSettleFrames = 180;
constexpr int kMaxCycleFrames = 60 * 20;

inline const char* const kTemplates[] = {"items/Attack_0",    "items/Defense_0", "items/Health_0", "items/Knife_0",
                                         "items/Stick_0",     "items/Lightning_0", "items/Duck_0", "items/Frog_0",
                                         "items/Pig_0",       "items/Mizzard_0", "items/Emty_0"};
constexpr int kTemplateCount = static_cast<int>(std::size(kTemplates));

inline int PerRow() { return (kItems + kRows - 1) / kRows; }
inline float RightEnd() { return kLeft + PerRow() * kSpacing + 1.f; }
inline Engine::Vector2 Place(int i) {
    const int column = i % PerRow(), row = i / PerRow();
    return {kLeft + 0.45f + column * kSpacing + (row % 2) * 0.2f, kFloorTop + 0.45f + row * kSpacing};
}
inline int KindOf(int i) { return static_cast<int>((static_cast<unsigned>(i) * 2654435761u >> 7) % kTemplateCount); }

// What either tool's carriage and head slider did in one physics step: read from the game's rig,
// replayed on the native one.
struct RailStep {
    b2Vec2 carriage;
    float sliderSpeed, sliderForce, sliderLower;
    bool sliderMotor;

    static RailStep Read(const Gameplay::Controllers::Collectors::HorizontalMovementData& horizontal,
                         const Gameplay::Controllers::Collectors::VerticalMovementData& vertical) {
        RailStep s{};
        const Engine::Vector2 at = horizontal.horizontalRb->Position();
        s.carriage = b2Vec2(at.x, at.y);
        Engine::SliderJoint2D* slider = vertical.verticalJoint.Get();
        s.sliderSpeed = slider->Motor().motorSpeed;
        s.sliderForce = slider->Motor().maxMotorTorque;
        s.sliderLower = slider->Limits().min;
        s.sliderMotor = slider->UseMotor();
        return s;
    }
    void DriveSlider(b2PrismaticJoint* slider) const {
        slider->EnableMotor(sliderMotor);
        slider->SetMotorSpeed(sliderSpeed);
        slider->SetMaxMotorForce(sliderForce);
        slider->SetLimits(sliderLower, 0.f);
    }
};

// The game's side: the real level, its tank's floor run on to the right far enough for the pile to
// lie kRows deep, and the pile taken from the pool and placed as the loot would. A tool's twin
// records what it needs of each physics step in Record.
class PiledLevel {
public:
    explicit PiledLevel(const std::string& name) {
        _dataDir = std::filesystem::temp_directory_path() / ("clawdrop-" + name + "-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dataDir);
        GameBootOptions options;
        options.dataDir = _dataDir.string();
        options.startLevel = 0;
        RegisterGame(_app, options);
        if (const char* trace = std::getenv("BENCH_TRACE")) _app.GetService<Engine::TraceLog>().Open(trace);
        for (int i = 0; i < 300 && !Ready(); ++i) {
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            _app.Step();
        }
        Engine::Scene& scene = _app.Scenes().ActiveScene();
        _claws = scene.FindComponent<Gameplay::Controllers::ClawController>();
        _input = scene.FindComponent<Gameplay::Controllers::InputController>();
        _stats = &Engine::LifetimeScope::Root()->Resolver().Resolve<Gameplay::Models::PlayerRuntimeData>();
        // The hero neither kills nor dies: no perk offer pauses the cycle, no outcome ends it.
        _stats->Damage = 0.f;
        _stats->Health = _stats->MaxHealth = _stats->CurrentHealth = 1e9f;
        StretchTheFloor(scene);
    }
    virtual ~PiledLevel() {
        _stepHook.Dispose();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    PiledLevel(const PiledLevel&) = delete;
    PiledLevel& operator=(const PiledLevel&) = delete;

    bool Ready() {
        auto* claws = _app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::ClawController>();
        return claws && claws->CurrentClaw() && !claws->IsCatching();
    }
    // The pile, and from now on a record of every physics step.
    void LayThePile() {
        Engine::Scene& scene = _app.Scenes().ActiveScene();
        auto* pool = scene.FindComponent<Game::Reusable::ObjectPool>();
        auto* scope = scene.FindComponent<Engine::LifetimeScope>();
        for (int i = 0; i < kItems; ++i) {
            Engine::GameObject* item = pool->GetPooledObjectAsync(Engine::TemplateRef(kTemplates[KindOf(i)])).Result();
            const Engine::Vector2 at = Place(i);
            item->transform().SetPosition({at.x, at.y, 0.f});
            scope->Resolver().InjectGameObject(*item);
            item->SetActive(true);
            _items.push_back(item);
            OnLaid(*item, i);
        }
        _stepHook = _app.AddHook(Engine::FramePhase::PhysicsWorld, [this] { Record(); }, -1000);
    }
    // The finger goes down over the pile's left part, drags, holds for holdFrames and lifts.
    void Lift(int holdFrames) {
        auto& input = _app.GetService<Engine::InputSystem>();
        const float px = 270.f + (0.5f - _input->TouchTarget()->Position().x) / _input->touchMultiply;
        input.InjectPointerDown({270.f, 700.f});
        _app.Step();
        input.InjectPointerMove({px, 700.f});
        for (int i = 0; i < holdFrames; ++i) _app.Step();
        input.InjectPointerUp({px, 700.f});
    }
    // An attack item the catch brought must not make the hero kill either.
    void Frame() {
        _stats->Damage = 0.f;
        _app.Step();
    }
    virtual bool CycleDone() const = 0;
    virtual void ClearSteps() = 0;
    const std::vector<Engine::GameObject*>& Items() const { return _items; }
    Gameplay::Controllers::ClawController& Claws() { return *_claws; }
    float FloorLeft() const { return _floorLeft; }
    int Contacts() { return Engine::PhysicsWorld::Current().NativeWorld().GetContactCount(); }

protected:
    virtual void Record() = 0;
    virtual void OnLaid(Engine::GameObject&, int) {}

    Engine::LogCapture _log;
    Engine::Application _app;
    Gameplay::Controllers::ClawController* _claws = nullptr;
    Gameplay::Controllers::InputController* _input = nullptr;
    Gameplay::Models::PlayerRuntimeData* _stats = nullptr;

private:
    void StretchTheFloor(Engine::Scene& scene) {
        for (Engine::GameObject* root : scene.RootObjects()) {
            if (root->Name() != "Tank") continue;
            for (Engine::Transform* child : root->transform().Children()) {
                Engine::GameObject& part = child->gameObject();
                auto* box = part.GetComponent<Engine::BoxCollider2D>();
                if (part.Name() == "FloorRight" && box) {
                    const float left = part.transform().Position().x - box->Size().x / 2;
                    box->SetSize({RightEnd() - left, box->Size().y});
                    part.transform().SetPosition({(left + RightEnd()) / 2, part.transform().Position().y, 0.f});
                    _floorLeft = left;
                }
                if (part.Name() == "WallRight") part.transform().SetPosition({RightEnd(), part.transform().Position().y, 0.f});
            }
        }
    }

    std::filesystem::path _dataDir;
    std::vector<Engine::GameObject*> _items;
    float _floorLeft = -2.85f;
    Engine::Subscription _stepHook;
};

// The native side: the same floor and walls and the same 300 boxes where the game's pile lies now.
// A tool's twin builds its bodies in its constructor and replays one recorded step in Drive.
class NativeTank {
public:
    explicit NativeTank(PiledLevel& game) : _world(b2Vec2(0.f, -9.81f)) {
        b2BodyDef groundDef;
        b2Body* ground = _world.CreateBody(&groundDef);
        b2PolygonShape shape;
        const float left = game.FloorLeft();
        shape.SetAsBox((RightEnd() - left) / 2, 0.15f, b2Vec2((RightEnd() + left) / 2, 0.95f), 0.f);
        ground->CreateFixture(&shape, 0.f);
        shape.SetAsBox(0.11f, 3.75f, b2Vec2(-4.75f, 4.65f), 0.f);
        ground->CreateFixture(&shape, 0.f);
        shape.SetAsBox(0.11f, 3.75f, b2Vec2(RightEnd(), 4.65f), 0.f);
        ground->CreateFixture(&shape, 0.f);
        for (Engine::GameObject* item : game.Items()) {
            auto* body = item->GetComponent<Engine::Rigidbody2D>();
            b2BodyDef def;
            def.type = b2_dynamicBody;
            const Engine::Vector2 p = body->Position();
            def.position = b2Vec2(p.x, p.y);
            def.angle = body->Rotation() * b2_pi / 180.f;
            def.linearDamping = body->Drag();
            def.angularDamping = body->AngularDrag();
            b2Body* b = _world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1.f;
            fd.friction = 0.45f;
            fd.restitution = 0.1f;
            b->CreateFixture(&fd);
            SetMass(b, body->Mass());
            _items.push_back(b);
        }
    }
    virtual ~NativeTank() = default;
    NativeTank(const NativeTank&) = delete;
    NativeTank& operator=(const NativeTank&) = delete;

    void Frame() {
        _accumulated += kFrame;
        while (_accumulated >= kStep - 1e-6f) {
            _accumulated -= kStep;
            Drive();
            SweepFastItems(_items, kStep);
            _world.Step(kStep, 8, 3);
        }
    }
    int Contacts() const { return _world.GetContactCount(); }

protected:
    virtual void Drive() = 0;
    // The mass the game gave the body, its inertia scaled with it.
    static void SetMass(b2Body* b, float mass) {
        b2MassData m;
        b->GetMassData(&m);
        m.I *= mass / m.mass;
        m.mass = mass;
        b->SetMassData(&m);
    }
    // The carriage goes where the game's went in the same step.
    static void Follow(b2Body* carriage, b2Vec2 to) {
        const b2Vec2 d = to - carriage->GetPosition();
        carriage->SetLinearVelocity(b2Vec2(d.x / kStep, d.y / kStep));
    }

    b2World _world;
    std::vector<b2Body*> _items;

private:
    float _accumulated = 0.f;
};

// One catch cycle, game and native twin in turns, frame by frame, three times; the counters give
// each one's frame cost (p50, p99, mean) and their ratio. prepare settles the game's side, lifts
// the finger and starts its record; extra adds counters of the tool's own.
template <class Game, class Native, class Prepare, class Extra>
void RunCatchCycle(benchmark::State& state, Prepare prepare, Extra extra) {
    using Clock = std::chrono::steady_clock;
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    FrameStats game, native;
    int frames = 0, contactsGame = 0, contactsNative = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto gameWorld = std::make_unique<Game>();
        for (int i = 0; i < kSettleFrames; ++i) gameWorld->Frame();
        std::unique_ptr<Native> nativeWorld;
        prepare(*gameWorld, [&] { nativeWorld = std::make_unique<Native>(*gameWorld); });
        state.ResumeTiming();
        frames = 0;
        while (!gameWorld->CycleDone() && frames < kMaxCycleFrames) {
            auto t0 = Clock::now();
            gameWorld->Frame();
            auto t1 = Clock::now();
            nativeWorld->Frame();
            auto t2 = Clock::now();
            game.us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            native.us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
            ++frames;
        }
        state.PauseTiming();
        contactsGame = gameWorld->Contacts();
        contactsNative = nativeWorld->Contacts();
        extra(*gameWorld, state);
        nativeWorld.reset();
        gameWorld.reset();
        state.ResumeTiming();
    }
    state.counters["cycle_frames"] = frames;
    ReportGameAndNative(state, game, native);
    state.counters["contacts_game"] = contactsGame;
    state.counters["contacts_native"] = contactsNative;
}

}  // namespace bench::grab
