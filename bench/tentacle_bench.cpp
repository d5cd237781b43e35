// One catch of the level's tentacle (descent, lift, carry, drop and rise to the parked height), every arm on, over a pile of 300 real items, frame by
// frame, in the real level scene (its tentacle rig, hole and controllers; the tank's floor
// stretched to the right so the pile lies a few items deep); and the same world on the native
// physics engine, its tentacle driven by the very carriage positions, slider settings, hinge
// limits and welds the game's tentacle had in the same physics step. Both run in turns in one
// process; the counters give each one's frame cost (p50, p99, mean) and the items carried.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/Behaviours/Item.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBehaviour.h"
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
#include "physics/CircleCollider2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"
#include "serialization/TraceLog.h"

#include "BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Gameplay::Controllers::ClawController;
using Gameplay::Controllers::ClawType;
using Gameplay::Controllers::Collectors::TentacleBehaviour;

constexpr int kItems = 300;
constexpr int kRows = 5;
constexpr float kSpacing = 0.84f;
constexpr float kLeft = -2.4f;  // the pile starts right of the hole's rim
constexpr float kFloorTop = 1.1f;
constexpr float kStep = 0.02f, kFrame = 1.f / 60.f;
constexpr int kSettleFrames = 180;
constexpr int kMaxCycleFrames = 60 * 20;
constexpr int kArms = 3;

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

// What the game's tentacle did in one physics step, for the native tentacle to do the same.
struct TentacleStep {
    b2Vec2 carriage;
    float sliderSpeed, sliderForce, sliderLower;
    bool sliderMotor;
    float hingeAngle;
    bool frozen, parked;
    std::vector<std::pair<int, int>> welds;  // item, bone
};

// The game's side: the real level with the tentacle in play and every arm on, its pile taken
// from the pool and placed as the loot would.
class GameWorld {
public:
    GameWorld() {
        _dataDir = std::filesystem::temp_directory_path() / ("clawdrop-tentacle-bench-" + std::to_string(::getpid()));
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
        _claws = scene.FindComponent<ClawController>();
        _input = scene.FindComponent<Gameplay::Controllers::InputController>();
        _stats = &Engine::LifetimeScope::Root()->Resolver().Resolve<Gameplay::Models::PlayerRuntimeData>();
        auto& stats = *_stats;
        stats.TentacleCount = kArms;
        stats.OnTentacleCountChanged.Invoke();
        // The hero neither kills nor dies: no perk offer pauses the cycle, no outcome ends it.
        stats.Damage = 0.f;
        stats.Health = stats.MaxHealth = stats.CurrentHealth = 1e9f;
        auto change = _claws->ChangeClaw(ClawType::Tentacle);
        for (int i = 0; i < 600 && !(change.IsDone() && Ready()); ++i) _app.Step();
        _chain = _claws->tentacleData.TentacleBehaviour.Get();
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
        // Only the bench's pile lies in the tank.
        for (auto* item : scene.FindComponents<Gameplay::Behaviours::Item>(false))
            if (item->gameObject().ActiveSelf()) item->gameObject().SetActive(false);
        auto* pool = scene.FindComponent<Game::Reusable::ObjectPool>();
        auto* scope = scene.FindComponent<Engine::LifetimeScope>();
        for (int i = 0; i < kItems; ++i) {
            Engine::GameObject* item = pool->GetPooledObjectAsync(Engine::TemplateRef(kTemplates[KindOf(i)])).Result();
            const Engine::Vector2 at = Place(i);
            item->transform().SetPosition({at.x, at.y, 0.f});
            scope->Resolver().InjectGameObject(*item);
            item->SetActive(true);
            _items.push_back(item);
            _index[item->GetComponent<Gameplay::Behaviours::Item>()] = i;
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
        for (int i = 0; i < 60; ++i) _app.Step();
        input.InjectPointerUp({px, 700.f});
    }
    // An attack item the catch brought must not make the hero kill either.
    void Frame() {
        _stats->Damage = 0.f;
        _app.Step();
    }
    // The catch's physical part is over once the bones hang frozen again after the drop (the
    // cooldown and the way back down that follow are only waits and position moves).
    bool CycleDone() const { return _mostHeld > 0 && !_steps.empty() && _steps.back().frozen; }
    const std::vector<Engine::GameObject*>& Items() const { return _items; }
    ClawController& Claws() { return *_claws; }
    TentacleBehaviour& Chain() { return *_chain; }
    std::vector<TentacleStep>& Steps() { return _steps; }
    float FloorLeft() const { return _floorLeft; }
    int Contacts() { return Engine::PhysicsWorld::Current().NativeWorld().GetContactCount(); }
    int MostHeld() const { return _mostHeld; }

private:
    void Record() {
        const auto& data = _claws->tentacleData;
        TentacleStep s{};
        Engine::Vector2 at = data.horizontalMovementData.horizontalRb->Position();
        s.carriage = b2Vec2(at.x, at.y);
        Engine::SliderJoint2D* slider = data.verticalMovementData.verticalJoint.Get();
        s.sliderSpeed = slider->Motor().motorSpeed;
        s.sliderForce = slider->Motor().maxMotorTorque;
        s.sliderLower = slider->Limits().min;
        s.sliderMotor = slider->UseMotor();
        auto* first = _chain->TentacleBones.front().Get();
        s.hingeAngle = first->Joint()->Limits().max;
        s.frozen = first->Body()->FreezeRotation();
        s.parked = first->gameObject().Layer() != 11;
        for (size_t b = 0; b < _chain->TentacleBones.size(); ++b)
            for (auto* item : _chain->TentacleBones[b]->CollectedItems()) {
                auto found = _index.find(item);
                if (found != _index.end()) s.welds.emplace_back(found->second, static_cast<int>(b));
            }
        _mostHeld = std::max(_mostHeld, static_cast<int>(s.welds.size()));
        _steps.push_back(std::move(s));
    }

    Engine::LogCapture _log;
    Engine::Application _app;
    std::filesystem::path _dataDir;
    ClawController* _claws = nullptr;
    Gameplay::Models::PlayerRuntimeData* _stats = nullptr;
    TentacleBehaviour* _chain = nullptr;
    Gameplay::Controllers::InputController* _input = nullptr;
    std::vector<Engine::GameObject*> _items;
    std::unordered_map<const Gameplay::Behaviours::Item*, int> _index;
    std::vector<TentacleStep> _steps;
    float _floorLeft = -2.85f;
    int _mostHeld = 0;
    Engine::Subscription _stepHook;
};

// The native side: the same floor and walls, the same 300 boxes, and a tentacle of the same
// bodies and joints whose carriage, slider, hinge limits and welds replay the game's step by step.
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
            b2MassData mass;
            b->GetMassData(&mass);
            const float scale = body->Mass() / mass.mass;
            mass.mass = body->Mass();
            mass.I *= scale;
            b->SetMassData(&mass);
            _items.push_back(b);
        }
        BuildTentacle(game);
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
    void BuildTentacle(GameWorld& game) {
        const auto& data = game.Claws().tentacleData;
        Engine::Rigidbody2D* carriage = data.horizontalMovementData.horizontalRb.Get();
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position = b2Vec2(carriage->Position().x, carriage->Position().y);
        _carriage = _world.CreateBody(&def);
        Engine::Rigidbody2D* head = data.verticalMovementData.verticalRb.Get();
        b2BodyDef headDef;
        headDef.type = b2_dynamicBody;
        headDef.position = b2Vec2(head->Position().x, head->Position().y);
        headDef.fixedRotation = true;
        headDef.linearDamping = head->Drag();
        _head = _world.CreateBody(&headDef);
        b2MassData hm{head->Mass(), b2Vec2(0.f, 0.f), 0.f};
        _head->SetMassData(&hm);
        b2PrismaticJointDef slider;
        slider.Initialize(_carriage, _head, _head->GetPosition(), b2Vec2(0.f, 1.f));
        slider.enableLimit = true;
        _slider = static_cast<b2PrismaticJoint*>(_world.CreateJoint(&slider));
        b2Body* previous = nullptr;
        for (auto& handle : game.Chain().TentacleBones) {
            auto* bone = handle.Get();
            Engine::Rigidbody2D* body = bone->Body();
            auto* hinge = bone->Joint();
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            const Engine::Vector2 p = body->Position();
            bd.position = b2Vec2(p.x, p.y);
            bd.angle = body->Rotation() * b2_pi / 180.f;
            bd.linearDamping = body->Drag();
            bd.angularDamping = body->AngularDrag();
            b2Body* b = _world.CreateBody(&bd);
            b2CircleShape circle;
            circle.m_radius = bone->gameObject().GetComponent<Engine::CircleCollider2D>()->Radius();
            b2FixtureDef fd;
            fd.shape = &circle;
            fd.density = 1.f;
            fd.friction = 0.9f;
            fd.filter.groupIndex = -1;  // the bones pass through each other
            b->CreateFixture(&fd);
            b2MassData m;
            b->GetMassData(&m);
            m.I *= body->Mass() / m.mass;
            m.mass = body->Mass();
            b->SetMassData(&m);
            const bool fromHead = hinge->ConnectedBody() == head;
            b2Body* parent = fromHead ? _head : previous;
            const Engine::Vector2 anchor = hinge->Anchor();
            b2RevoluteJointDef rd;
            rd.Initialize(parent, b, b->GetWorldPoint(b2Vec2(anchor.x, anchor.y)));
            rd.enableLimit = true;
            _hinges.push_back(static_cast<b2RevoluteJoint*>(_world.CreateJoint(&rd)));
            _bones.push_back(b);
            previous = b;
        }
    }
    void SetHinges(float angle) {
        for (b2RevoluteJoint* h : _hinges) h->SetLimits(-angle * b2_pi / 180.f, angle * b2_pi / 180.f);
    }
    // The game's tentacle in the same step: the carriage reaches the same place, the slider and
    // hinges match, the same items are welded to the same bones.
    void Drive() {
        const auto& steps = _game.Steps();
        if (_next >= steps.size()) return;
        const TentacleStep& s = steps[_next++];
        const b2Vec2 d = s.carriage - _carriage->GetPosition();
        if (std::fabs(d.x) > 0.5f) {
            // The parked rig's jump to the target point.
            _carriage->SetTransform(_carriage->GetPosition() + b2Vec2(d.x, 0.f), 0.f);
            _head->SetTransform(_head->GetPosition() + b2Vec2(d.x, 0.f), 0.f);
            for (b2Body* b : _bones) b->SetTransform(b->GetPosition() + b2Vec2(d.x, 0.f), b->GetAngle());
        }
        const b2Vec2 rest = s.carriage - _carriage->GetPosition();
        _carriage->SetLinearVelocity(b2Vec2(rest.x / kStep, rest.y / kStep));
        _slider->EnableMotor(s.sliderMotor);
        _slider->SetMotorSpeed(s.sliderSpeed);
        _slider->SetMaxMotorForce(s.sliderForce);
        _slider->SetLimits(s.sliderLower, 0.f);
        SetHinges(s.hingeAngle);
        if (s.frozen != _frozen || s.parked != _parked) {
            _frozen = s.frozen;
            _parked = s.parked;
            for (b2Body* b : _bones) {
                b->SetFixedRotation(s.frozen);
                for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                    b2Filter filter = f->GetFilterData();
                    filter.maskBits = s.parked ? 0 : 0xFFFF;
                    f->SetFilterData(filter);
                }
            }
        }
        for (const auto& [item, bone] : s.welds) {
            if (_welds.count(item)) continue;
            b2WeldJointDef wd;
            wd.Initialize(_bones[bone], _items[item], _items[item]->GetPosition());
            _welds[item] = _world.CreateJoint(&wd);
        }
        for (auto it = _welds.begin(); it != _welds.end();) {
            const bool held = std::any_of(s.welds.begin(), s.welds.end(), [&](auto& w) { return w.first == it->first; });
            if (held) {
                ++it;
                continue;
            }
            _world.DestroyJoint(it->second);
            it = _welds.erase(it);
        }
    }

    b2World _world;
    GameWorld& _game;
    std::vector<b2Body*> _items;
    std::vector<b2Body*> _bones;
    std::vector<b2RevoluteJoint*> _hinges;
    std::unordered_map<int, b2Joint*> _welds;
    b2Body* _carriage = nullptr;
    b2Body* _head = nullptr;
    b2PrismaticJoint* _slider = nullptr;
    bool _frozen = false, _parked = false;
    size_t _next = 0;
    float _accumulated = 0.f;
};

void BM_TentacleCatchCycleOverAPile(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    FrameStats game, native;
    int frames = 0, contactsGame = 0, contactsNative = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto gameWorld = std::make_unique<GameWorld>();
        for (int i = 0; i < kSettleFrames; ++i) gameWorld->Frame();
        gameWorld->Lift();
        gameWorld->Steps().clear();
        auto nativeWorld = std::make_unique<NativeWorld>(*gameWorld);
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
        held = gameWorld->MostHeld();
        nativeWorld.reset();
        gameWorld.reset();
        state.ResumeTiming();
    }
    state.counters["cycle_frames"] = frames;
    state.counters["items_held"] = held;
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

BENCHMARK(BM_TentacleCatchCycleOverAPile)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
