// One catch cycle of the level's claw over a pile of 300 real items, frame by frame, in the real
// level scene (its claw rig, hole and controllers; the tank's floor stretched to the right so the
// pile lies a few items deep); and the same world on the native physics engine, its claw driven
// by the very positions and motor settings the game's claw used in the same physics step. Both
// run in turns in one process; the counters give each one's frame cost (p50, p99, mean).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "core/Transform.h"
#include "di/LifetimeScope.h"
#include "input/InputSystem.h"
#include "physics/BoxCollider2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"

#include "BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Gameplay::Controllers::ClawController;

constexpr int kItems = 300;
constexpr int kRows = 5;
constexpr float kSpacing = 0.84f;
constexpr float kLeft = -2.4f;  // the pile starts right of the hole's rim
constexpr float kFloorTop = 1.1f;
constexpr float kStep = 0.02f, kFrame = 1.f / 60.f;
constexpr int kSettleFrames = 180;
constexpr int kMaxCycleFrames = 60 * 20;

const char* const kTemplates[] = {"items/Attack_0", "items/Defense_0", "items/Health_0", "items/Knife_0",
                                  "items/Stick_0",  "items/Lightning_0", "items/Duck_0",  "items/Frog_0",
                                  "items/Pig_0",    "items/Mizzard_0", "items/Emty_0"};
constexpr int kTemplateCount = static_cast<int>(std::size(kTemplates));

int PerRow() { return (kItems + kRows - 1) / kRows; }
float RightEnd() { return kLeft + PerRow() * kSpacing + 1.f; }
Engine::Vector2 Place(int i) {
    const int column = i % PerRow(), row = i / PerRow();
    return {kLeft + 0.45f + column * kSpacing + (row % 2) * 0.2f, kFloorTop + 0.45f + row * kSpacing};
}
int KindOf(int i) { return static_cast<int>((static_cast<unsigned>(i) * 2654435761u >> 7) % kTemplateCount); }

using bench::FrameStats;

// What the game's claw did in one physics step, for the native claw to do the same.
struct ClawStep {
    b2Vec2 carriage;
    float sliderSpeed, sliderForce, sliderLower;
    bool sliderMotor;
    float leftSpeed, rightSpeed, fingerTorque;
};

struct ClawParts {
    Engine::Rigidbody2D* carriage;
    Engine::SliderJoint2D* slider;
    Engine::HingeJoint2D* left;
    Engine::HingeJoint2D* right;
};

// The game's side: the real level, its pile taken from the pool and placed as the loot would.
class GameWorld {
public:
    GameWorld() {
        _dataDir = std::filesystem::temp_directory_path() / ("clawdrop-grab-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dataDir);
        GameBootOptions options;
        options.dataDir = _dataDir.string();
        options.startLevel = 0;
        RegisterGame(_app, options);
        for (int i = 0; i < 300 && !Ready(); ++i) {
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            _app.Step();
        }
        Engine::Scene& scene = _app.Scenes().ActiveScene();
        _claws = scene.FindComponent<ClawController>();
        _input = scene.FindComponent<Gameplay::Controllers::InputController>();
        // The tank's floor runs on to the right, far enough for the pile to lie kRows deep.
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
        auto* pool = scene.FindComponent<Game::Reusable::ObjectPool>();
        auto* scope = scene.FindComponent<Engine::LifetimeScope>();
        for (int i = 0; i < kItems; ++i) {
            Engine::GameObject* item = pool->GetPooledObjectAsync(Engine::TemplateRef(kTemplates[KindOf(i)])).Result();
            const Engine::Vector2 at = Place(i);
            item->transform().SetPosition({at.x, at.y, 0.f});
            scope->Resolver().InjectGameObject(*item);
            item->SetActive(true);
            _items.push_back(item);
        }
        _stepHook = _app.AddHook(Engine::FramePhase::PhysicsWorld, [this] { Record(); }, -1000);
    }
    ~GameWorld() {
        _stepHook.Dispose();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    bool Ready() {
        auto* claws = _app.Scenes().ActiveScene().FindComponent<ClawController>();
        return claws && claws->CurrentClaw() && !claws->IsCatching();
    }
    // The finger goes down over the pile's left part and lifts.
    void Lift() {
        auto& input = _app.GetService<Engine::InputSystem>();
        const float px = 270.f + (0.5f - _input->TouchTarget()->Position().x) / _input->touchMultiply;
        input.InjectPointerDown({270.f, 700.f});
        _app.Step();
        input.InjectPointerMove({px, 700.f});
        _app.Step();
        input.InjectPointerUp({px, 700.f});
    }
    void Frame() { _app.Step(); }
    bool CycleDone() const { return _claws->CatchesDone() > 0; }
    const std::vector<Engine::GameObject*>& Items() const { return _items; }
    ClawController& Claws() { return *_claws; }
    std::vector<ClawStep>& Steps() { return _steps; }
    float FloorLeft() const { return _floorLeft; }
    int Contacts() { return Engine::PhysicsWorld::Current().NativeWorld().GetContactCount(); }

private:
    void Record() {
        const auto& data = _claws->clawData;
        ClawStep s{};
        Engine::Vector2 at = data.horizontalMovementData.horizontalRb->Position();
        s.carriage = b2Vec2(at.x, at.y);
        Engine::SliderJoint2D* slider = data.verticalMovementData.verticalJoint.Get();
        s.sliderSpeed = slider->Motor().motorSpeed;
        s.sliderForce = slider->Motor().maxMotorTorque;
        s.sliderLower = slider->Limits().min;
        s.sliderMotor = slider->UseMotor();
        s.leftSpeed = data.LeftUpJoint->Motor().motorSpeed;
        s.rightSpeed = data.RightUpJoint->Motor().motorSpeed;
        s.fingerTorque = data.LeftUpJoint->Motor().maxMotorTorque;
        _steps.push_back(s);
    }

    Engine::LogCapture _log;
    Engine::Application _app;
    std::filesystem::path _dataDir;
    ClawController* _claws = nullptr;
    Gameplay::Controllers::InputController* _input = nullptr;
    std::vector<Engine::GameObject*> _items;
    std::vector<ClawStep> _steps;
    float _floorLeft = -2.85f;
    Engine::Subscription _stepHook;
};

// The native side: the same floor and walls, the same 300 boxes, and a claw of the same bodies
// and joints whose carriage and motors replay the game's claw step by step.
class NativeWorld {
public:
    NativeWorld(GameWorld& game) : _world(b2Vec2(0.f, -9.81f)), _game(game) {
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
            b2MassData mass;
            b->GetMassData(&mass);
            const float scale = body->Mass() / mass.mass;
            mass.mass = body->Mass();
            mass.I *= scale;
            b->SetMassData(&mass);
            _items.push_back(b);
        }
        BuildClaw(game.Claws().clawData);
    }

    void Frame() {
        _accumulated += kFrame;
        while (_accumulated >= kStep - 1e-6f) {
            _accumulated -= kStep;
            Drive();
            bench::SweepFastItems(_items, kStep);
            _world.Step(kStep, 8, 3);
        }
    }
    int Contacts() const { return _world.GetContactCount(); }

private:
    b2Body* Dynamic(Engine::Rigidbody2D* source, float mass, float halfX, float halfY) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        const Engine::Vector2 p = source->Position();
        def.position = b2Vec2(p.x, p.y);
        def.angle = source->Rotation() * b2_pi / 180.f;
        def.linearDamping = source->Drag();
        def.angularDamping = source->AngularDrag();
        b2Body* b = _world.CreateBody(&def);
        if (halfX > 0.f) {
            b2PolygonShape box;
            box.SetAsBox(halfX, halfY);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1.f;
            fd.friction = 0.9f;
            fd.filter.groupIndex = -1;  // the claw's parts pass through each other
            b->CreateFixture(&fd);
        }
        b2MassData m;
        b->GetMassData(&m);
        m.mass = mass;
        m.I = std::max(m.I, 0.01f);
        b->SetMassData(&m);
        return b;
    }
    b2RevoluteJoint* Hinge(b2Body* a, b2Body* b, b2Vec2 at, float lo, float hi, bool motor) {
        b2RevoluteJointDef def;
        def.Initialize(a, b, at);
        def.enableLimit = true;
        def.lowerAngle = lo * b2_pi / 180.f;
        def.upperAngle = hi * b2_pi / 180.f;
        def.enableMotor = motor;
        def.maxMotorTorque = 40.f;
        return static_cast<b2RevoluteJoint*>(_world.CreateJoint(&def));
    }
    void BuildClaw(const Gameplay::Controllers::Collectors::ClawData& data) {
        Engine::Rigidbody2D* carriage = data.horizontalMovementData.horizontalRb.Get();
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position = b2Vec2(carriage->Position().x, carriage->Position().y);
        _carriage = _world.CreateBody(&def);
        Engine::Rigidbody2D* head = data.verticalMovementData.verticalRb.Get();
        b2Body* h = Dynamic(head, head->Mass(), 0.f, 0.f);
        h->SetFixedRotation(true);
        b2PrismaticJointDef slider;
        slider.Initialize(_carriage, h, h->GetPosition(), b2Vec2(0.f, 1.f));
        slider.enableLimit = true;
        slider.enableMotor = false;
        _slider = static_cast<b2PrismaticJoint*>(_world.CreateJoint(&slider));
        b2Body* previous = h;
        for (auto& link : data.ChainRigidbodys) {
            b2Body* l = Dynamic(link.Get(), link->Mass(), 0.f, 0.f);
            Hinge(previous, l, l->GetWorldPoint(b2Vec2(-0.2f, 0.f)), -6.f, 6.f, false);
            previous = l;
        }
        Engine::Rigidbody2D* mid = data.MidJoint->gameObject().GetComponent<Engine::Rigidbody2D>();
        b2Body* m = Dynamic(mid, mid->Mass(), 0.2f, 0.3f);
        Hinge(previous, m, m->GetPosition(), -10.f, 10.f, false);
        Engine::Rigidbody2D* left = data.LeftUpJoint->gameObject().GetComponent<Engine::Rigidbody2D>();
        Engine::Rigidbody2D* right = data.RightUpJoint->gameObject().GetComponent<Engine::Rigidbody2D>();
        _left = Hinge(m, Dynamic(left, left->Mass(), 0.4f, 0.07f), m->GetPosition(), -8.f, 70.f, true);
        _right = Hinge(m, Dynamic(right, right->Mass(), 0.4f, 0.07f), m->GetPosition(), -70.f, 8.f, true);
    }
    // The game's claw in the same step: the carriage reaches the same place, the motors match.
    void Drive() {
        const auto& steps = _game.Steps();
        if (_next >= steps.size()) return;
        const ClawStep& s = steps[_next++];
        _carriage->SetLinearVelocity(b2Vec2((s.carriage.x - _carriage->GetPosition().x) / kStep,
                                            (s.carriage.y - _carriage->GetPosition().y) / kStep));
        _slider->EnableMotor(s.sliderMotor);
        _slider->SetMotorSpeed(s.sliderSpeed);
        _slider->SetMaxMotorForce(s.sliderForce);
        _slider->SetLimits(s.sliderLower, 0.f);
        _left->SetMotorSpeed(s.leftSpeed * b2_pi / 180.f);
        _right->SetMotorSpeed(s.rightSpeed * b2_pi / 180.f);
        _left->SetMaxMotorTorque(s.fingerTorque);
        _right->SetMaxMotorTorque(s.fingerTorque);
    }

    b2World _world;
    GameWorld& _game;
    std::vector<b2Body*> _items;
    b2Body* _carriage = nullptr;
    b2PrismaticJoint* _slider = nullptr;
    b2RevoluteJoint* _left = nullptr;
    b2RevoluteJoint* _right = nullptr;
    size_t _next = 0;
    float _accumulated = 0.f;
};

void BM_CatchCycleOverAPile(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    FrameStats game, native;
    int frames = 0, contactsGame = 0, contactsNative = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto gameWorld = std::make_unique<GameWorld>();
        for (int i = 0; i < kSettleFrames; ++i) gameWorld->Frame();
        gameWorld->Steps().clear();
        auto nativeWorld = std::make_unique<NativeWorld>(*gameWorld);
        gameWorld->Lift();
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
        nativeWorld.reset();
        gameWorld.reset();
        state.ResumeTiming();
    }
    state.counters["cycle_frames"] = frames;
    state.counters["game_p50_us"] = game.Percentile(0.5);
    state.counters["game_p99_us"] = game.Percentile(0.99);
    state.counters["game_mean_us"] = game.Mean();
    state.counters["native_p50_us"] = native.Percentile(0.5);
    state.counters["native_p99_us"] = native.Percentile(0.99);
    state.counters["native_mean_us"] = native.Mean();
    state.counters["ratio_mean"] = game.Mean() / std::max(native.Mean(), 1e-9);
    state.counters["contacts_game"] = contactsGame;
    state.counters["contacts_native"] = contactsNative;
}

}  // namespace

BENCHMARK(BM_CatchCycleOverAPile)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
