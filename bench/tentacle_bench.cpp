// One catch of the level's tentacle (descent, lift, carry, drop and rise to the parked height), every arm on, over a pile of 300 real items, frame by
// frame, in the real level scene (its tentacle rig, hole and controllers; the tank's floor
// stretched to the right so the pile lies a few items deep); and the same world on the native
// physics engine, its tentacle driven by the very carriage positions, slider settings, hinge
// limits and welds the game's tentacle had in the same physics step. Both run in turns in one
// process; the counters give each one's frame cost (p50, p99, mean) and the items carried.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Scripts/GamePlay/Behaviours/Item.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBehaviour.h"
#include "physics/CircleCollider2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"

#include "GrabTwin.h"

namespace {

using namespace bench::grab;
using Gameplay::Controllers::ClawType;
using Gameplay::Controllers::Collectors::TentacleBehaviour;

constexpr int kArms = 3;

// What the game's tentacle did in one physics step, for the native tentacle to do the same.
struct TentacleStep : RailStep {
    float hingeAngle;
    bool frozen, parked;
    std::vector<std::pair<int, int>> welds;  // item, bone
};

// The level with the tentacle in play and every arm on; only the bench's pile lies in the tank.
class TentacleLevel : public PiledLevel {
public:
    TentacleLevel() : PiledLevel("tentacle") {
        _stats->TentacleCount = kArms;
        _stats->OnTentacleCountChanged.Invoke();
        auto change = _claws->ChangeClaw(ClawType::Tentacle);
        for (int i = 0; i < 600 && !(change.IsDone() && Ready()); ++i) _app.Step();
        _chain = _claws->tentacleData.TentacleBehaviour.Get();
        for (auto* item : _app.Scenes().ActiveScene().FindComponents<Gameplay::Behaviours::Item>(false))
            if (item->gameObject().ActiveSelf()) item->gameObject().SetActive(false);
        LayThePile();
    }
    // The catch's physical part is over once the bones hang frozen again after the drop (the
    // cooldown and the way back down that follow are only waits and position moves).
    bool CycleDone() const override { return _mostHeld > 0 && !_steps.empty() && _steps.back().frozen; }
    void ClearSteps() override { _steps.clear(); }
    TentacleBehaviour& Chain() { return *_chain; }
    const std::vector<TentacleStep>& Steps() const { return _steps; }
    int MostHeld() const { return _mostHeld; }

private:
    void OnLaid(Engine::GameObject& item, int i) override { _index[item.GetComponent<Gameplay::Behaviours::Item>()] = i; }
    void Record() override {
        const auto& data = _claws->tentacleData;
        TentacleStep s{};
        static_cast<RailStep&>(s) = RailStep::Read(data.horizontalMovementData, data.verticalMovementData);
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

    TentacleBehaviour* _chain = nullptr;
    std::unordered_map<const Gameplay::Behaviours::Item*, int> _index;
    std::vector<TentacleStep> _steps;
    int _mostHeld = 0;
};

// A tentacle of the same bodies and joints whose carriage, slider, hinge limits and welds replay
// the game's step by step.
class NativeTentacle : public NativeTank {
public:
    explicit NativeTentacle(TentacleLevel& game) : NativeTank(game), _game(game) { BuildTentacle(game); }

private:
    void BuildTentacle(TentacleLevel& game) {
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
            SetMass(b, body->Mass());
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
    void Drive() override {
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
        Follow(_carriage, s.carriage);
        s.DriveSlider(_slider);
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

    TentacleLevel& _game;
    std::vector<b2Body*> _bones;
    std::vector<b2RevoluteJoint*> _hinges;
    std::unordered_map<int, b2Joint*> _welds;
    b2Body* _carriage = nullptr;
    b2Body* _head = nullptr;
    b2PrismaticJoint* _slider = nullptr;
    bool _frozen = false, _parked = false;
    size_t _next = 0;
};

void BM_TentacleCatchCycleOverAPile(benchmark::State& state) {
    int held = 0;
    RunCatchCycle<TentacleLevel, NativeTentacle>(
        state,
        [](TentacleLevel& game, auto makeNative) {
            game.Lift(60);
            game.ClearSteps();
            makeNative();
        },
        [&](TentacleLevel& game, benchmark::State&) { held = game.MostHeld(); });
    state.counters["items_held"] = held;
}

}  // namespace

BENCHMARK(BM_TentacleCatchCycleOverAPile)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
