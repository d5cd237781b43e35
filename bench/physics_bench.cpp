// One physics step of a busy level, through the engine's physics layer and on the native world
// directly: 300 loose items (boxes and circles) on a floor, 60 enemies moved each step like
// movement agents, two 30-bone hinge chains hanging from moving carriages into the pile, and a
// trigger zone over part of it. Both worlds are built from the same layout.
//
// Items come discrete, or continuous as the game authors them. The engine sweeps a continuous
// body against other dynamic bodies only in the steps where it moves fast enough to pass through
// one; the hand-built world follows the same rule, and a third run flags every item as a bullet
// to show what the rule saves.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "physics/BoxCollider2D.h"
#include "physics/CircleCollider2D.h"
#include "physics/Collision2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"

namespace {

using namespace Engine;

// Both worlds and Walker::Next share this step length, so a walker covers the same distance per
// step in each. At 0.02 s, 1500 iterations are 30 simulated seconds.
constexpr float kDt = 0.02f;
constexpr int kColumns = 30, kRows = 10;  // 300 items
constexpr int kEnemies = 60;
constexpr int kBones = 30;
constexpr float kBox = 0.36f, kRadius = 0.18f, kSpacing = 0.5f;
constexpr float kBoneLength = 0.2f, kBoneWidth = 0.08f;
constexpr int kItemLayer = 0, kEnemyLayer = 9, kBoneLayer = 11;
constexpr int kWarmUpSteps = 100;

// The benchmark argument is cast straight to this enum, so the order matters: 0 is Discrete, 1 is
// Continuous, 2 is AllBullets. EngineWorld tests for Continuous alone, so AllBullets is registered
// for the native world only.
enum class Items { Discrete, Continuous, AllBullets };

// Fills rows from the bottom, with odd rows shifted by 0.1 so items do not stack in straight
// columns. Item 31 is column 1 of row 1, which gives x = -7.25 + 0.5 + 0.1 = -6.65 and y = 0.8 +
// 0.5 = 1.3. The widest x is 7.35, inside the walls' inner faces at 8.5, and the lowest items
// start 0.12 above the floor's top at 0.5.
Vector2 ItemPosition(int i) {
    int column = i % kColumns, row = i / kColumns;
    return {-7.25f + column * kSpacing + (row % 2) * 0.1f, 0.8f + row * kSpacing};
}
// One item in three is a circle: 100 circles and 200 boxes.
bool ItemIsBox(int i) { return (i % 3) != 0; }
// Three rows of 20 at y = -3, -4.5 and -6, below the floor, whose underside is at -0.5. The
// enemies therefore add the cost of moving bodies without stirring the pile.
Vector2 EnemyStart(int i) { return {-10.f + (i % 20) * 1.f, -3.f - (i / 20) * 1.5f}; }
// Seven speeds from 1.5 to 1.8, so the enemies do not all turn round in the same step.
float EnemySpeed(int i) { return 1.5f + 0.05f * static_cast<float>(i % 7); }
Vector2 CarriageStart(int chain) { return {chain == 0 ? -4.f : 4.f, 8.f}; }

// Enemies walk between two points, like agents given a new destination on arrival; carriages
// sweep sideways over the pile.
struct Walker {
    // The walker starts at position and heads for b first. Enemies start on a; carriages start
    // midway between a and b.
    Vector2 position, a, b;
    float speed;
    bool towardsB = true;
    // Advances one step and returns the new position. When the target is no further than one step
    // away, the walker lands exactly on it and turns round for the next call, so it cannot
    // overshoot, and a zero distance is never normalized. An enemy at speed 1.5 moves 0.03 per
    // step and needs about 267 steps for its 8 units.
    Vector2 Next() {
        Vector2 target = towardsB ? b : a;
        Vector2 d = target - position;
        float step = speed * kDt;
        if (d.Magnitude() <= step) {
            position = target;
            towardsB = !towardsB;
        } else {
            position += d.Normalized() * step;
        }
        return position;
    }
};

// The order is a contract: 60 enemies, then the two carriages. Both worlds fill _movers in the
// same order and pair it with this list by index, so a new kind of mover has to be added at the
// same place in all three.
std::vector<Walker> MakeWalkers() {
    std::vector<Walker> walkers;
    for (int i = 0; i < kEnemies; ++i) {
        Vector2 s = EnemyStart(i);
        walkers.push_back({s, s, {s.x + 8.f, s.y}, EnemySpeed(i)});
    }
    for (int c = 0; c < 2; ++c) {
        Vector2 s = CarriageStart(c);
        walkers.push_back({s, {s.x - 3.f, s.y}, {s.x + 3.f, s.y}, 2.f});
    }
    return walkers;
}

// ---- The native world, built by hand ---------------------------------------------------------

class RawWorld : public b2ContactListener {
public:
    // Builds the whole layout, then runs the warm-up. Friction, damping and item mass are spelled
    // out here, while EngineWorld leaves them to its components' defaults; if those defaults
    // change, these values must follow or the two worlds stop being comparable.
    explicit RawWorld(Items items) : _world(b2Vec2(0.f, -9.81f)), _walkers(MakeWalkers()) {
        _world.SetContactListener(this);
        b2BodyDef groundDef;
        b2Body* ground = _world.CreateBody(&groundDef);
        b2PolygonShape shape;
        // SetAsBox takes half extents, so this floor is 24 by 1, the size EngineWorld passes to
        // its collider in full. CreateFixture clones the shape, which is why one shape object can
        // be reused for floor, walls and zone.
        shape.SetAsBox(12.f, 0.5f);
        ground->CreateFixture(&shape, 0.f)->SetFriction(0.4f);
        for (float x : {-9.f, 9.f}) {
            shape.SetAsBox(0.5f, 6.f, b2Vec2(x, 6.f), 0.f);
            ground->CreateFixture(&shape, 0.f)->SetFriction(0.4f);
        }
        // A hand-built world keeps its trigger zone on the static ground.
        shape.SetAsBox(2.f, 1.5f, b2Vec2(5.f, 2.f), 0.f);
        b2FixtureDef sensor;
        sensor.shape = &shape;
        // A sensor reports contacts but pushes nothing away, so items fall through the zone. It
        // spans x from 3 to 7 and y from 0.5 to 3.5.
        sensor.isSensor = true;
        ground->CreateFixture(&sensor);

        for (int i = 0; i < kColumns * kRows; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = b2Vec2(ItemPosition(i).x, ItemPosition(i).y);
            def.angularDamping = 0.05f;
            def.bullet = items == Items::AllBullets;
            b2Body* body = _world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = kRadius;
            b2PolygonShape box;
            box.SetAsBox(kBox * 0.5f, kBox * 0.5f);
            b2FixtureDef fd;
            fd.shape = ItemIsBox(i) ? static_cast<b2Shape*>(&box) : static_cast<b2Shape*>(&circle);
            fd.density = 1.f;
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
            // This has to come after CreateFixture, which recomputes the mass from the density and
            // would overwrite it. A box of 0.36 by 0.36 at density 1 weighs 0.1296 before it is
            // set to 1.
            SetMass(body, 1.f);
            // Records what the speed rule in Step needs: the item's thickness, and the distance
            // from its centre to its furthest point. For a box that is half the diagonal, 0.36 *
            // 0.7072 = 0.255; for a circle it is the radius.
            if (items == Items::Continuous) _swept.push_back({body, ItemIsBox(i) ? kBox : 2.f * kRadius,
                                                             ItemIsBox(i) ? kBox * 0.7072f : kRadius});
        }
        for (int i = 0; i < kEnemies; ++i) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position = b2Vec2(EnemyStart(i).x, EnemyStart(i).y);
            b2Body* body = _world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.25f, 0.4f);
            body->CreateFixture(&box, 1.f);
            _movers.push_back(body);
        }
        for (int c = 0; c < 2; ++c) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position = b2Vec2(CarriageStart(c).x, CarriageStart(c).y);
            // The carriage gets no fixture, so it touches nothing and just drags its chain along.
            b2Body* carriage = _world.CreateBody(&def);
            _movers.push_back(carriage);
            b2Body* previous = carriage;
            for (int k = 0; k < kBones; ++k) {
                b2BodyDef bd;
                bd.type = b2_dynamicBody;
                // Bones hang end to end below the carriage: the first is centred at y = 7.9, the
                // last at 2.1, so the chain reaches from 8 down to 2, well into the pile.
                bd.position = b2Vec2(CarriageStart(c).x, CarriageStart(c).y - (k + 0.5f) * kBoneLength);
                b2Body* bone = _world.CreateBody(&bd);
                b2PolygonShape box;
                box.SetAsBox(kBoneWidth * 0.5f, kBoneLength * 0.5f);
                b2FixtureDef fd;
                fd.shape = &box;
                fd.density = 1.f;
                fd.friction = 0.4f;
                // Both chains share this group, so they pass through each other as well.
                // EngineWorld gets the same result by ignoring collisions within the bone layer.
                fd.filter.groupIndex = -1;  // bones of a chain never touch each other
                bone->CreateFixture(&fd);
                SetMass(bone, 0.2f);
                b2RevoluteJointDef jd;
                jd.bodyA = previous;
                jd.bodyB = bone;
                // The pin is the middle of the bone's top edge, which for the first bone is the
                // carriage's own position. It is a world point turned into local anchors, so both
                // bodies must already be in place.
                b2Vec2 pin = bone->GetPosition() + b2Vec2(0.f, kBoneLength * 0.5f);
                jd.localAnchorA = previous->GetLocalPoint(pin);
                jd.localAnchorB = bone->GetLocalPoint(pin);
                jd.enableLimit = true;
                // Box2D takes radians here, whereas the engine's hinge is given the same limits in
                // degrees. All bodies start unrotated, so angle zero is a straight chain.
                jd.lowerAngle = -30.f * Mathf::Deg2Rad;
                jd.upperAngle = 30.f * Mathf::Deg2Rad;
                _world.CreateJoint(&jd);
                previous = bone;
            }
        }
        // Two simulated seconds for the pile to fall before anything is timed. EngineWorld runs
        // the same number, so both worlds enter the timed loop at the same simulated moment.
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }

    // Kinematic bodies are given the velocity that brings them to the walker's position in exactly
    // one step: 0.03 units in 0.02 s is 1.5 units per second. The velocity is measured from the
    // body's actual position, so rounding errors do not build up between the walker and its body.
    void Step() {
        for (size_t i = 0; i < _movers.size(); ++i) {
            b2Body* body = _movers[i];
            Vector2 target = _walkers[i].Next();
            b2Vec2 v = b2Vec2(target.x, target.y) - body->GetPosition();
            v *= 1.f / kDt;
            body->SetLinearVelocity(v);
        }
        for (const Swept& b : _swept) {
            if (!b.body->IsAwake()) continue;
            // An upper bound on the speed of any point of the item: its linear speed plus its spin
            // times the reach. An item counts as fast when that covers more than half its
            // thickness in one step; for 0.18 units in 0.02 s the limit is 9 units per second. The
            // flag must be set before the world steps, as the solver reads it there.
            float speed = b.body->GetLinearVelocity().Length() + std::fabs(b.body->GetAngularVelocity()) * b.reach;
            bool fast = speed * kDt > 0.5f * b.thickness;
            if (b.body->IsBullet() != fast) b.body->SetBullet(fast);
        }
        // Eight velocity iterations and three position iterations.
        _world.Step(kDt, 8, 3);
        for (b2Body* body : _movers) body->SetLinearVelocity(b2Vec2(0.f, 0.f));
    }

    // Box2D calls this from inside Step, while the world is locked, so bodies must not be created
    // or destroyed here. Enemies cannot add to the count, since Box2D makes no contact between a
    // kinematic and a static body.
    void BeginContact(b2Contact* c) override {
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++zoneEvents;
    }
    void EndContact(b2Contact* c) override {
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++zoneEvents;
    }
    // Includes pairs whose bounding boxes overlap without the shapes touching. EngineWorld reads
    // the same figure from its native world.
    int ContactCount() const { return _world.GetContactCount(); }
    // Entries and exits added together, warm-up included, so one item passing through adds two.
    long zoneEvents = 0;

private:
    // Scales the rotational inertia with the mass, so the body turns as if its density had
    // changed. The inertia must be scaled first, while data.mass still holds the old value: a bone
    // goes from 0.016 to 0.2, a factor of 12.5. The body needs a fixture with density beforehand.
    static void SetMass(b2Body* body, float mass) {
        b2MassData data;
        body->GetMassData(&data);
        data.I *= mass / data.mass;
        data.mass = mass;
        body->SetMassData(&data);
    }
    struct Swept {
        b2Body* body;
        float thickness, reach;
    };
    b2World _world;
    std::vector<Walker> _walkers;
    std::vector<b2Body*> _movers;  // enemies, then the two carriages
    std::vector<Swept> _swept;
};

// ---- The same level through the engine -------------------------------------------------------

class ZoneCounter : public Component, public ITriggerHandler2D {
public:
    // Keeps a reference to EngineWorld's counter. That counter is declared before _app, so it is
    // destroyed after the application and its objects.
    explicit ZoneCounter(long& events) : _events(events) {}
    void OnTriggerEnter2D(Collider2D&) override { ++_events; }
    void OnTriggerExit2D(Collider2D&) override { ++_events; }

private:
    long& _events;
};

class EngineWorld {
public:
    // Builds the same layout from components, with full sizes where the native world takes half
    // extents. Automatic simulation is switched off because Step drives the physics itself; the
    // application's own loop is not run here, so its other work stays out of the timing.
    explicit EngineWorld(Items items) : _app(std::make_unique<Application>()), _walkers(MakeWalkers()) {
        _physics = &_app->GetService<PhysicsWorld>();
        _physics->SetAutoSimulation(false);
        _physics->IgnoreLayerCollision(kBoneLayer, kBoneLayer);
        GameObject* floor = GameObject::Create("floor");
        floor->AddComponent<BoxCollider2D>(Vector2{24.f, 1.f});
        for (float x : {-9.f, 9.f}) {
            GameObject* wall = GameObject::Create("wall");
            wall->transform().SetPosition(Vector2{x, 6.f});
            wall->AddComponent<BoxCollider2D>(Vector2{1.f, 12.f});
        }
        GameObject* zone = GameObject::Create("zone");
        zone->transform().SetPosition(Vector2{5.f, 2.f});
        zone->AddComponent<BoxCollider2D>(Vector2{4.f, 3.f}).SetIsTrigger(true);
        zone->AddComponent<ZoneCounter>(zoneEvents);

        for (int i = 0; i < kColumns * kRows; ++i) {
            GameObject* item = GameObject::Create("item");
            item->SetLayer(kItemLayer);
            item->transform().SetPosition(ItemPosition(i));
            auto& rb = item->AddComponent<Rigidbody2D>();
            if (items == Items::Continuous) rb.SetCollisionDetection(CollisionDetectionMode2D::Continuous);
            if (ItemIsBox(i))
                item->AddComponent<BoxCollider2D>(Vector2{kBox, kBox});
            else
                item->AddComponent<CircleCollider2D>(kRadius);
        }
        for (int i = 0; i < kEnemies; ++i) {
            GameObject* enemy = GameObject::Create("enemy");
            enemy->SetLayer(kEnemyLayer);
            enemy->transform().SetPosition(EnemyStart(i));
            _movers.push_back(&enemy->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic));
            enemy->AddComponent<BoxCollider2D>(Vector2{0.5f, 0.8f});
        }
        for (int c = 0; c < 2; ++c) {
            GameObject* carriage = GameObject::Create("carriage");
            carriage->transform().SetPosition(CarriageStart(c));
            Rigidbody2D* previous = &carriage->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
            _movers.push_back(previous);
            for (int k = 0; k < kBones; ++k) {
                GameObject* bone = GameObject::Create("bone");
                bone->SetLayer(kBoneLayer);
                bone->transform().SetPosition(
                    Vector2{CarriageStart(c).x, CarriageStart(c).y - (k + 0.5f) * kBoneLength});
                auto& rb = bone->AddComponent<Rigidbody2D>();
                rb.SetMass(0.2f);
                bone->AddComponent<BoxCollider2D>(Vector2{kBoneWidth, kBoneLength});
                auto& hinge = bone->AddComponent<HingeJoint2D>();
                // Each bone is hinged at its top edge to the body above it, the first one to the
                // carriage.
                hinge.SetConnectedBody(previous);
                hinge.SetAnchor({0.f, kBoneLength * 0.5f});
                hinge.SetUseLimits(true);
                hinge.SetLimits({-30.f, 30.f});
                previous = &rb;
            }
        }
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }

    // Targets are set before the simulation that carries them out. DispatchContacts belongs to the
    // measured step, so the engine's time includes handing out contact events as well as solving.
    void Step() {
        for (size_t i = 0; i < _movers.size(); ++i) _movers[i]->MovePosition(_walkers[i].Next());
        _physics->Simulate(kDt);
        _physics->DispatchContacts();
    }
    int ContactCount() { return _physics->NativeWorld().GetContactCount(); }
    long zoneEvents = 0;

private:
    std::unique_ptr<Application> _app;
    PhysicsWorld* _physics = nullptr;
    std::vector<Walker> _walkers;
    std::vector<Rigidbody2D*> _movers;
};

Items ItemsOf(const benchmark::State& state) { return static_cast<Items>(state.range(0)); }

// The world is built and warmed up before the loop, so neither is timed. The contact count is that
// of the last step, not an average.
void BM_PhysicsStepNative(benchmark::State& state) {
    RawWorld world(ItemsOf(state));
    for (auto _ : state) world.Step();
    state.counters["contacts"] = world.ContactCount();
}

void BM_PhysicsStepEngine(benchmark::State& state) {
    EngineWorld world(ItemsOf(state));
    for (auto _ : state) world.Step();
    state.counters["contacts"] = world.ContactCount();
}

// Both worlds step by turns, so they share the machine's state; the counters give the mean step
// of each and their ratio.
void BM_PhysicsStepSideBySide(benchmark::State& state) {
    RawWorld raw(ItemsOf(state));
    EngineWorld engine(ItemsOf(state));
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, engineTime{};
    int64_t steps = 0;
    for (auto _ : state) {
        // The middle clock reading ends one step and begins the other, so nothing between the two
        // goes uncounted.
        auto t0 = Clock::now();
        raw.Step();
        auto t1 = Clock::now();
        engine.Step();
        auto t2 = Clock::now();
        rawTime += t1 - t0;
        engineTime += t2 - t1;
        ++steps;
    }
    double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / static_cast<double>(steps);
    double engineUs = std::chrono::duration<double, std::micro>(engineTime).count() / static_cast<double>(steps);
    state.counters["native_us"] = rawUs;
    state.counters["engine_us"] = engineUs;
    // A ratio of 1.5 means the engine's step takes half as long again as the native one.
    state.counters["ratio"] = engineUs / rawUs;
    state.counters["contacts_native"] = raw.ContactCount();
    state.counters["contacts_engine"] = engine.ContactCount();
    // The event totals help to show whether the two worlds still behave alike; a large gap would
    // make the time ratio hard to trust.
    state.counters["zone_events_native"] = static_cast<double>(raw.zoneEvents);
    state.counters["zone_events_engine"] = static_cast<double>(engine.zoneEvents);
}

// The iteration count is fixed so that every run covers the same stretch of simulation. A settling
// pile changes in cost over time, and a count chosen by the library would average over different
// stretches.
void ItemModes(benchmark::internal::Benchmark* b) {
    b->ArgName("continuous")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1500);
}

}  // namespace

BENCHMARK(BM_PhysicsStepNative)->Apply(ItemModes);
BENCHMARK(BM_PhysicsStepEngine)->Apply(ItemModes);
BENCHMARK(BM_PhysicsStepSideBySide)->Apply(ItemModes);
BENCHMARK(BM_PhysicsStepNative)
    ->Name("BM_PhysicsStepNativeEveryItemABullet")
    ->Arg(static_cast<int>(Items::AllBullets))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

BENCHMARK_MAIN();
