/*
 * Runs particle systems and effect graphs through simulated frames of 1/60 s and checks how many
 * particles live, where they are and how they look. Each test sets the fields before the first
 * frame, since emission happens while frames run, and then reads the counts or the pool. Expected
 * counts follow from frames, rates and lifetimes, so changing a frame number means working them
 * out again. Tests that compare random results seed the shared random stream first.
 */
#include <gtest/gtest.h>

#include "core/Random.h"
#include "render/EffectGraph.h"
#include "render/ParticleSystem.h"
#include "RenderFixture.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// Sets the continuous rate to zero, so a test sees only the bursts, rates or hand-fed particles it
// asks for.
ParticleSystem& MakeSystem(Vector3 at = {}) {
    GameObject* go = GameObject::Create("fx");
    go->transform().SetPosition(at);
    ParticleSystem& ps = go->AddComponent<ParticleSystem>();
    ps.rateOverTime = 0.f;
    return ps;
}

}  // namespace

TEST(ParticleSystem, BurstsAndRateEmitTheirCountsInSimulatedTime) {
    Application app;
    ParticleSystem& ps = MakeSystem();
    ps.startLifetime = 10.f;
    ps.rateOverTime = 12.f;
    // A burst starts with its time, count, number of repeats and the interval between them, so the
    // second one gives 5 particles three times, 0.25 s apart.
    ps.bursts = {{0.f, 30, 1, 0.f, 1.f}, {0.5f, 5, 3, 0.25f, 1.f}};
    app.RunFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 30);  // the burst at 0 plus no whole rate particle yet
    app.RunFrames(65);                  // 1.1 s: bursts at 0.5, 0.75 and 1.0
    // 66 frames are 1.1 s, and 12 per second over that time make 13.2, of which 13 are whole. With
    // the three bursts of 5 the total is 58, and nothing has died because particles live 10 s.
    EXPECT_EQ(ps.ParticleCount(), 30 + 13 + 15);
    EXPECT_TRUE(ps.IsPlaying());
}

TEST(ParticleSystem, ParticlesDieAtTheirLifetimeAndANonLoopingSystemEnds) {
    Application app;
    ParticleSystem& ps = MakeSystem();
    ps.looping = false;
    ps.duration = 0.5f;
    ps.startLifetime = 0.5f;
    ps.bursts = {{0.f, 20, 1, 0.f, 1.f}};
    int stoppedCalls = 0;
    // The handler must stay subscribed after this statement, as the call count checked below
    // depends on it.
    ps.stopped.Add([&](ParticleSystem&) { ++stoppedCalls; }).Forget();
    // 29 frames are about 0.48 s, just short of the 0.5 s lifetime, and two more pass it. The
    // duration is 0.5 s as well, so the system ends along with its last particles.
    app.RunFrames(29);
    EXPECT_EQ(ps.ParticleCount(), 20);
    app.RunFrames(2);  // 0.5 s after the burst they are gone
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(stoppedCalls, 1);

    // Playing a finished system starts it over from time 0, so the burst fires again on the next
    // frame.
    ps.Play();
    app.RunFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 20);
    EXPECT_TRUE(ps.IsPlaying());
}

TEST(ParticleSystem, StopEndsEmissionAndClearRemovesTheLiving) {
    Application app;
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = 60.f;
    ps.startLifetime = 5.f;
    app.RunFrames(30);
    int alive = ps.ParticleCount();
    // Half a second at 60 per second gives 30, with one particle of slack for rounding. The 5 s
    // lifetime outlasts the whole test, so the count can stay exactly equal after Stop.
    EXPECT_NEAR(alive, 30, 1);
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    app.RunFrames(30);
    EXPECT_EQ(ps.ParticleCount(), alive);  // live on, no new ones
    // Passing true removes the living particles at once, with no frame needed.
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST(ParticleSystem, MaxParticlesCapsAndTimeScaleZeroFreezes) {
    Application app;
    ParticleSystem& ps = MakeSystem();
    ps.maxParticles = 25;
    ps.bursts = {{0.f, 100, 1, 0.f, 1.f}};
    app.RunFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 25);
    Vector2 before = ps.Pool().Particles()[0].position;
    app.Time().timeScale = 0.f;
    app.RunFrames(10);
    EXPECT_EQ(ps.Pool().Particles()[0].position, before);
    // The time scale is still zero here, so the particle can move only because the system now uses
    // unscaled time.
    ps.useUnscaledTime = true;
    app.RunFrames(1);
    EXPECT_NE(ps.Pool().Particles()[0].position, before);
}

TEST(ParticleSystem, SeededRunsRepeatAndShapesPlaceParticles) {
    auto run = [](uint64_t seed) {
        Application app;
        // The seed is set before the frame that fires the burst, as that is when the random
        // placements are drawn.
        Random::Seed(seed);
        ParticleSystem& ps = MakeSystem();
        ps.bursts = {{0.f, 50, 1, 0.f, 1.f}};
        // With no speed the particles stay where they were spawned, so each position read below is
        // the spawn point itself.
        ps.startSpeed = {0.f, 0.f};
        ps.emitterShape.kind = EmitterShapeKind::Circle;
        ps.emitterShape.radius = 2.f;
        ps.emitterShape.radiusThickness = 0.f;  // on the rim
        app.RunFrames(1);
        std::vector<Vector2> out;
        for (auto& p : ps.Pool().Particles()) out.push_back(p.position);
        return out;
    };
    auto a = run(7), b = run(7), c = run(8);
    // Checked first so that the comparisons below cannot pass on empty lists.
    ASSERT_EQ(a.size(), 50u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (Vector2 p : a) EXPECT_NEAR(p.Magnitude(), 2.f, 1e-4f);
}

TEST(ParticleSystem, ConeAndBoxAimAlongTheirDirectionAndGravityPulls) {
    Application app;
    ParticleSystem& cone = MakeSystem();
    cone.bursts = {{0.f, 30, 1, 0.f, 1.f}};
    cone.emitterShape.kind = EmitterShapeKind::Cone;
    cone.emitterShape.angle = 20.f;
    cone.startSpeed = 4.f;
    ParticleSystem& box = MakeSystem();
    box.bursts = {{0.f, 30, 1, 0.f, 1.f}};
    box.emitterShape.kind = EmitterShapeKind::Box;
    box.emitterShape.boxSize = {2.f, 1.f};
    box.emitterShape.rotation = -90.f;  // fly along +x
    box.startSpeed = 1.f;
    box.gravityModifier = 1.f;
    app.RunFrames(1);
    for (auto& p : cone.Pool().Particles()) {
        // The arguments are x then y, so the angle is measured from straight up and is negative to
        // the left. The cone's 20 degrees are thus a limit on either side of +y.
        float angle = std::atan2(p.velocity.x, p.velocity.y) * Mathf::Rad2Deg;
        EXPECT_LE(std::fabs(angle), 20.01f);
    }
    for (auto& p : box.Pool().Particles()) {
        EXPECT_NEAR(p.velocity.x, 1.f, 1e-4f);
        EXPECT_LE(std::fabs(p.position.y), 1.01f);  // the 2 x 1 box turned a quarter
    }
    app.RunFrames(30);
    // Gravity pulls along world y even though this emitter is turned to fire along x.
    for (auto& p : box.Pool().Particles()) EXPECT_LT(p.velocity.y, -4.f);  // half a second of gravity
}

TEST(ParticleSystem, LocalParticlesFollowTheEmitterWorldOnesStayBehind) {
    Application app;
    ParticleSystem& local = MakeSystem();
    ParticleSystem& world = MakeSystem();
    world.simulationSpace = SimulationSpace::World;
    for (ParticleSystem* ps : {&local, &world}) {
        ps->bursts = {{0.f, 1, 1, 0.f, 1.f}};
        ps->startSpeed = 0.f;
        ps->emitterShape.kind = EmitterShapeKind::Point;
    }
    // This frame spawns both particles at the origin. Only then are the emitters moved, so the
    // next frame shows which particle went along.
    app.RunFrames(1);
    local.transform().SetPosition({5.f, 0.f, 0.f});
    world.transform().SetPosition({5.f, 0.f, 0.f});
    app.RunFrames(1);
    Vector2 lmin, lmax, wmin, wmax;
    local.WorldBounds(lmin, lmax);
    world.WorldBounds(wmin, wmax);
    // The middle of the bounds is the particle's position, whatever its size.
    EXPECT_NEAR((lmin.x + lmax.x) * 0.5f, 5.f, 1e-4f);
    EXPECT_NEAR((wmin.x + wmax.x) * 0.5f, 0.f, 1e-4f);
}

TEST(ParticleSystem, ColourAndSizeFollowTheirLifetimeCurves) {
    Application app;
    MakeCamera(Color::Black());
    ParticleSystem& ps = MakeSystem();
    ps.bursts = {{0.f, 1, 1, 0.f, 1.f}};
    ps.startSpeed = 0.f;
    ps.startLifetime = 1.f;
    ps.startSize = 2.f;
    ps.emitterShape.kind = EmitterShapeKind::Point;
    ps.colorOverLifetime = ColorGradient::Between(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
    ps.sizeOverLifetime = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.25f);
    RenderService& rs = app.GetService<RenderService>();
    // The particle is born in the first frame, so 30 more bring it to 0.5 s of its 1 s life. Red
    // to blue is then half of each, and the size factor is halfway from 1 to 0.25, which is 0.625.
    app.RunFrames(31);  // half its life
    rs.RenderFrame();
    Color mid = rs.LastFrame().GetPixel(270, 480);
    EXPECT_NEAR(mid.r, 0.5f, 0.05f);
    EXPECT_NEAR(mid.b, 0.5f, 0.05f);
    // Size 2 * 0.625 = 1.25 units across: 0.5 units off-centre is inside, 0.75 is not.
    float ppu = 960.f / 18.f;
    // One unit is about 53 pixels and the particle's half width about 33, so the sample 26 pixels
    // out is inside it and the one 40 pixels out is on the black background.
    EXPECT_GT(rs.LastFrame().GetPixel(270 + int(0.5f * ppu), 480).a, 0.9f);
    EXPECT_EQ(rs.LastFrame().GetPixel(270 + int(0.75f * ppu), 480).r, 0.f);
}

TEST(EffectGraph, RingBurstsSpawnEvenlyOnTheRingAndEventsDriveIt) {
    Application app;
    GameObject* go = GameObject::Create("upgrade fx");
    go->SetActive(false);  // authored before it wakes, like a pooled template
    EffectGraph& fx = go->AddComponent<EffectGraph>();
    fx.playOnAwake = false;
    fx.duration = 1.f;
    fx.lifetime = 0.5f;
    // A ring of 12 at radius 1 flying out at speed 2, fired twice 0.25 s apart.
    fx.ringBursts = {{0.f, 12, 1.f, 2.f, 0.f, 0.f, 2, 0.25f}};
    fx.trailLength = 4;
    go->SetActive(true);
    app.RunFrames(5);
    EXPECT_EQ(fx.AliveParticleCount(), 0);
    fx.SendEvent("OnPlay");
    app.RunFrames(1);
    ASSERT_EQ(fx.AliveParticleCount(), 12);
    for (auto& p : fx.Pool().Particles()) {
        // The radius is still exactly 1, so a particle is not moved in the frame that spawns it:
        // one step at speed 2 would add 0.033.
        EXPECT_NEAR(p.position.Magnitude(), 1.f, 1e-4f);
        EXPECT_NEAR(p.velocity.Magnitude(), 2.f, 1e-4f);
    }
    app.RunFrames(15);  // the repeat at 0.25 s
    // The first ring lives 0.5 s and is still there when the second arrives, hence 24. The second
    // is gone by 0.75 s, within the next 30 frames.
    EXPECT_EQ(fx.AliveParticleCount(), 24);
    EXPECT_GT(fx.Pool().Particles()[0].trailCount, 1);
    app.RunFrames(30);  // all past their 0.5 s
    EXPECT_EQ(fx.AliveParticleCount(), 0);
    // These frames carry the effect past its 1 s duration, after which it no longer plays.
    app.RunFrames(20);
    EXPECT_FALSE(fx.IsPlaying());
}

TEST(EffectGraph, ExposedPropertiesSteerTheSpawn) {
    Application app;
    GameObject* go = GameObject::Create("aura");
    EffectGraph& fx = go->AddComponent<EffectGraph>();
    fx.loop = true;
    fx.lifetime = 100.f;
    fx.spawn.rate = 10.f;
    // The exposed SpawnRate wins over spawn.rate: one second gives 60 particles, where the field
    // alone would give 10.
    fx.SetFloat("SpawnRate", 60.f);
    fx.SetVector3("Offset", {0.f, 3.f, 0.f});
    fx.spawn.radius = 0.f;
    fx.spawn.speed = 0.f;
    EXPECT_TRUE(fx.HasFloat("SpawnRate"));
    EXPECT_FALSE(fx.HasColor("Tint"));
    app.RunFrames(60);
    EXPECT_NEAR(fx.AliveParticleCount(), 60, 1);
    EXPECT_NEAR(fx.Pool().Particles()[0].position.y, 3.f, 0.2f);
    fx.Stop();
    app.RunFrames(10);
    // Stop keeps the living and ends the spawning, as ten more frames would otherwise add 10.
    // Reinit is what removes them.
    EXPECT_NEAR(fx.AliveParticleCount(), 60, 1);
    fx.Reinit();
    EXPECT_EQ(fx.AliveParticleCount(), 0);
}

TEST(ParticleSystem, ARestingSystemWakesWhenPlayedOrFedAndKeepsItsTurnAmongTheOthers) {
    // Three systems drawing from the one random stream: the first frame after each is played
    // must draw in the order they were enabled, however long they rested and in whatever order
    // they were played.
    auto run = [](bool restFirst) {
        Application app;
        Random::Seed(3);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 3; ++i) {
            ParticleSystem& ps = MakeSystem({static_cast<float>(i), 0.f, 0.f});
            ps.playOnAwake = false;
            ps.looping = false;
            ps.duration = 0.2f;
            // Lifetime and speed are ranges, so each particle draws from the stream and a changed
            // turn order would show up in the velocities.
            ps.startLifetime = {0.1f, 0.3f};
            ps.startSpeed = {1.f, 4.f};
            ps.bursts = {{0.f, 5, 1, 0.f, 1.f}};
            systems.push_back(&ps);
        }
        if (restFirst) {
            systems[1]->Play();
            // 40 frames are 0.67 s, more than the 0.2 s duration plus the longest 0.3 s life.
            app.RunFrames(40);  // played, burnt out and resting again
            EXPECT_FALSE(systems[1]->IsAlive());
        }
        // The earlier play has used up random numbers, so the stream is seeded again to give both
        // runs the same start.
        Random::Seed(4);
        for (int i = 2; i >= 0; --i) systems[static_cast<size_t>(i)]->Play();
        // Three frames are 0.05 s, less than the shortest life of 0.1 s, so all 15 particles are
        // still there to compare.
        app.RunFrames(3);
        std::vector<Vector2> out;
        for (ParticleSystem* ps : systems)
            for (auto& p : ps->Pool().Particles()) out.push_back(p.velocity);
        // Fed by hand while resting, it lives and dies as a played one does.
        app.RunFrames(60);
        EXPECT_FALSE(systems[0]->IsAlive());
        systems[0]->Emit(4);
        app.RunFrames(1);
        EXPECT_EQ(systems[0]->ParticleCount(), 4);
        // Half a second outlasts the longest life of 0.3 s.
        app.RunFrames(30);
        EXPECT_EQ(systems[0]->ParticleCount(), 0);
        return out;
    };
    const std::vector<Vector2> fresh = run(false), rested = run(true);
    ASSERT_EQ(fresh.size(), 15u);
    EXPECT_EQ(fresh, rested);
}
