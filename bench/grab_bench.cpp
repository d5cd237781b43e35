// One catch cycle of the level's claw over a pile of 300 real items, frame by frame, in the real
// level scene (its claw rig, hole and controllers; the tank's floor stretched to the right so the
// pile lies a few items deep); and the same world on the native physics engine, its claw driven
// by the very positions and motor settings the game's claw used in the same physics step. Both
// run in turns in one process; the counters give each one's frame cost (p50, p99, mean).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"

#include "GrabTwin.h"

namespace {

using namespace bench::grab;

// What the game's claw did in one physics step, for the native claw to do the same.
struct ClawStep : RailStep {
    float leftSpeed, rightSpeed, fingerTorque;
};

class ClawLevel : public PiledLevel {
public:
    ClawLevel() : PiledLevel("grab") {
        _hole = _app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::HoleController>();
        LayThePile();
    }
    // The catch's physical part is over once the hole has run what the claw brought and opened
    // (the cooldown that follows is only a wait, and a perk offer may pause it).
    bool CycleDone() const override { return _hole->RunsDone() > 0 && _hole->IsOpen(); }
    void ClearSteps() override { _steps.clear(); }
    const std::vector<ClawStep>& Steps() const { return _steps; }

private:
    void Record() override {
        const auto& data = _claws->clawData;
        ClawStep s{};
        static_cast<RailStep&>(s) = RailStep::Read(data.horizontalMovementData, data.verticalMovementData);
        s.leftSpeed = data.LeftUpJoint->Motor().motorSpeed;
        s.rightSpeed = data.RightUpJoint->Motor().motorSpeed;
        s.fingerTorque = data.LeftUpJoint->Motor().maxMotorTorque;
        _steps.push_back(s);
    }

    Gameplay::Controllers::HoleController* _hole = nullptr;
    std::vector<ClawStep> _steps;
};

// A claw of the same bodies and joints whose carriage and motors replay the game's claw step by step.
class NativeClaw : public NativeTank {
public:
    explicit NativeClaw(ClawLevel& game) : NativeTank(game), _game(game) { BuildClaw(game.Claws().clawData); }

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
    void Drive() override {
        const auto& steps = _game.Steps();
        if (_next >= steps.size()) return;
        const ClawStep& s = steps[_next++];
        Follow(_carriage, s.carriage);
        s.DriveSlider(_slider);
        _left->SetMotorSpeed(s.leftSpeed * b2_pi / 180.f);
        _right->SetMotorSpeed(s.rightSpeed * b2_pi / 180.f);
        _left->SetMaxMotorTorque(s.fingerTorque);
        _right->SetMaxMotorTorque(s.fingerTorque);
    }

    ClawLevel& _game;
    b2Body* _carriage = nullptr;
    b2PrismaticJoint* _slider = nullptr;
    b2RevoluteJoint* _left = nullptr;
    b2RevoluteJoint* _right = nullptr;
    size_t _next = 0;
};

void BM_CatchCycleOverAPile(benchmark::State& state) {
    RunCatchCycle<ClawLevel, NativeClaw>(
        state,
        [](ClawLevel& game, auto makeNative) {
            game.ClearSteps();
            makeNative();
            game.Lift(1);
        },
        [](ClawLevel&, benchmark::State&) {});
}

}  // namespace

BENCHMARK(BM_CatchCycleOverAPile)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
