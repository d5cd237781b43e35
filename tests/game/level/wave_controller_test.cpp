/*
 * Plays whole levels on the game clock and checks the order and timing of the wave sequence: text,
 * water, spawns, the must-clear wait, the scroll, the boss banner and the win. WaveTimeline
 * listens to the HUD and the message bus and stores what it hears in a Timeline, while its Step()
 * notes spawns and the banner by comparing state around each frame. Record() and Subscribe() come
 * before Load(), since the first wave text is sent during loading. The remaining tests use the
 * plain fixture for target choice, level progress, repeated deaths, failed spawns and time scale.
 */
#include "LevelFixture.h"

#include <cmath>
#include <limits>

#include "Scripts/GamePlay/UI/InGameView/SectionCompletedView.h"
#include "Scripts/Utils/Extensions.h"
#include "ui/Label.h"

using namespace LevelTest;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A wait of `seconds` resumes on the first frame at or after its end.
void ExpectWait(double from, double to, double seconds, const char* what) {
    // A 2 s wait may measure from 2.0 to about 2.0167 s; the 1e-6 absorbs rounding in the summed
    // clock.
    EXPECT_GE(to - from, seconds - 1e-6) << what;
    EXPECT_LE(to - from, seconds + kFrame + 1e-6) << what;
}

// Times are in seconds as given by Now(). waveTexts pairs with texts by index, and spawns with
// spawnPositions, so each pair must be appended together.
struct Timeline {
    std::vector<double> waveTexts;
    std::vector<std::string> texts;
    std::vector<double> spawns;
    std::vector<Engine::Vector3> spawnPositions;
    // True marks the start of a scroll and false its end.
    std::vector<std::pair<double, bool>> movement;
    std::vector<std::string> won;  // channel, in order heard
    double wonAt = -1;
};

class WaveTimeline : public LevelFixture {
protected:
    // Has to run before Load(), otherwise "Wave 1/2" is missed and the tests lose the start time
    // they measure from.
    void Record() {
        world.bindings.OnWaveInfoChanged.Add([this](const std::string& text) {
            t.waveTexts.push_back(Now());
            t.texts.push_back(text);
        }).Forget();
    }
    // Listens on both the plain and the async channel of the win message, so a test can see their
    // order and catch a repeat on either. The handles stay in subs for the length of the test.
    void Subscribe() {
        auto& win = world.bus.Broker<GameWinMessage>();
        subs.push_back(win.Subscribe([this](const GameWinMessage&) {
            t.won.push_back("sync");
            t.wonAt = Now();
        }));
        subs.push_back(win.Subscribe([this](const GameWinMessage&, Engine::CancellationToken) -> Engine::Task<> {
            t.won.push_back("async");
            // An already completed task keeps the publisher from waiting on this listener.
            return Engine::Task<>::Completed();
        }));
        subs.push_back(world.bus.Broker<MovementMessage>().Subscribe(
            [this](const MovementMessage& m) { t.movement.emplace_back(Now(), m.IsMoving); }));
    }
    // Steps one frame and notes any new spawn and the banner's showing and hiding.
    void Step() {
        const int before = driver->EnemiesSpawned();
        app.Step();
        if (auto* banner = mediator ? mediator->SectionCompletedView() : nullptr) {
            const bool shown = banner->Root()->Style().GetDisplay() == Engine::UI::Display::Flex;
            // Only the first opening and the first closing are kept. A closing counts only after
            // an opening, so the hidden state before the banner is not taken for one.
            if (shown && bannerOpenedAt < 0) bannerOpenedAt = Now();
            if (!shown && bannerOpenedAt >= 0 && bannerClosedAt < 0) bannerClosedAt = Now();
        }
        // One entry is made per frame in which the count rose, which is enough for spawns 0.3 s
        // apart. The newest enemy is last in the list because the list keeps spawn order.
        if (driver->EnemiesSpawned() > before) {
            t.spawns.push_back(Now());
            t.spawnPositions.push_back(Alive().back()->transform().Position());
        }
    }
    // The condition is tested before each step, so one that already holds costs no frame. The
    // default limit of 3000 frames is 50 s of play.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Step();
        return done();
    }

    Timeline t;
    // Negative means not seen yet, for both banner times.
    double bannerOpenedAt = -1;
    double bannerClosedAt = -1;
    std::vector<Engine::Subscription> subs;
};

}  // namespace

// A two-wave level: a must-clear wave of three, then the boss wave with two groups.
TEST_F(WaveTimeline, SpawnsScrollsAnnouncesAndWinsOnTheClock) {
    // The arguments of a wave are the water level, the time to reach it, the groups as kind, count
    // and delay, and whether the field must be cleared before moving on.
    world.waves->waves = {
        Wave(0.5f, 0.5f, {{EnemyWaveType::Lvl1_Enemy_1, 3, 2.0f}}, true),
        Wave(5.f, 5000.f, {{EnemyWaveType::Lvl1_Enemy_2, 2, 1.0f}, {EnemyWaveType::Lvl1_Boss, 1, 0.5f}}, false),
    };
    Record();
    Subscribe();
    Load();
    ASSERT_EQ(t.texts.size(), 1u);
    EXPECT_EQ(t.texts[0], "Wave 1/2");
    const double start = t.waveTexts[0];

    // Wave 1: the water heads for 0.5 over the shortest animation time, 2 s.
    EXPECT_FLOAT_EQ(driver->WaterTween().Duration(), 2.f);
    ASSERT_TRUE(StepUntil([&] { return t.spawns.size() == 3; }));
    ExpectWait(start, t.spawns[0], 2.0, "the group's delay");
    ExpectWait(t.spawns[0], t.spawns[1], 0.3, "spawn spacing");
    ExpectWait(t.spawns[1], t.spawns[2], 0.3, "spawn spacing");
    // Enemies appear around (5, -4.5) with a scatter of 0.1 each way, at depth 0.
    for (const Engine::Vector3& p : t.spawnPositions) {
        EXPECT_LE(std::fabs(p.x - 5.f), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(p.y + 4.5f), 0.1f + 1e-5f);
        EXPECT_FLOAT_EQ(p.z, 0.f);
    }
    EXPECT_EQ(driver->EnemyCountInWave(), 3);

    // The must-clear wait tests once a second from the end of the last spawn's spacing: kill the
    // field 1.5 s into it and the scroll starts at the second test.
    const double clearStart = t.spawns[2] + 0.3;
    // Stopping 1.5 s in falls between two tests. The one at 1 s still found enemies, so the next
    // chance is at 2 s.
    StepUntil([&] { return Now() >= clearStart + 1.5; });
    EXPECT_TRUE(t.movement.empty());
    // The water tween took 2 s and the spawns ended about 2.9 s after the start, so the level is
    // long reached.
    EXPECT_NEAR(water->transform().LocalScale().y, 0.5f, 1e-4f);
    KillAll();
    ASSERT_TRUE(StepUntil([&] { return !t.movement.empty(); }));
    EXPECT_TRUE(t.movement[0].second);
    EXPECT_NEAR(t.movement[0].first - clearStart, 2.0, 3 * kFrame);
    ASSERT_TRUE(StepUntil([&] { return t.movement.size() == 2; }));
    EXPECT_FALSE(t.movement[1].second);
    ExpectWait(t.movement[0].first, t.movement[1].first, 3.0, "the scroll's duration");
    EXPECT_FLOAT_EQ(background->CurrentBackground()->tiledSprite->Size().x, 21.5f);

    // The boss wave: its text, then the banner, and only after the banner the water and groups.
    ASSERT_EQ(t.texts.size(), 3u);
    EXPECT_EQ(t.texts[1], "Wave 2/2");
    EXPECT_EQ(t.texts[2], Utils::Extensions::ColorText("Boss Wave", Engine::Color(1, 0, 0, 1)));
    EXPECT_EQ(t.texts[2], "<color=#FF0000>Boss Wave</color>");
    // Both times come from the same frame, which is why the tolerance can be far below a frame:
    // the banner opens in the step that ends the scroll.
    EXPECT_NEAR(bannerOpenedAt, t.movement[1].first, 1e-9);
    EXPECT_EQ(mediator->SectionCompletedView()->SectionLabel()->Text(), "0");
    EXPECT_FALSE(driver->WaterTween().IsActive()) << "the water waits for the banner";
    ASSERT_TRUE(StepUntil([&] { return bannerClosedAt >= 0; }));
    EXPECT_NEAR(bannerClosedAt - bannerOpenedAt, 2.3, 0.1) << "in, hold, out and the closing pulse";
    EXPECT_TRUE(driver->WaterTween().IsActive()) << "the water starts as the banner closes";
    EXPECT_FLOAT_EQ(driver->WaterTween().Duration(), 1000.f) << "level 5 and 5000 s clamp to 2 and 1000 s";

    ASSERT_TRUE(StepUntil([&] { return t.spawns.size() == 5; }));
    // Indexes 0 to 2 belong to the first wave. The delay runs from the closing of the banner and
    // not from the wave's text.
    ExpectWait(bannerClosedAt, t.spawns[3], 1.0, "the first boss-wave group's delay");
    ExpectWait(t.spawns[3], t.spawns[4], 0.3, "spawn spacing");
    // The field empties between the groups: nothing is won yet.
    KillAll();
    // Ten frames are about 0.17 s, well inside the 0.8 s before the boss appears, so the field is
    // empty while a group is still due.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_TRUE(t.won.empty());
    ASSERT_TRUE(StepUntil([&] { return t.spawns.size() == 6; }));
    ExpectWait(t.spawns[4], t.spawns[5], 0.3 + 0.5, "spacing, then the second group's delay");
    // The count starts again with each wave: two from the first group and the boss, not six.
    EXPECT_EQ(driver->EnemyCountInWave(), 3);

    // Half a second with all groups spawned shows that the win needs an empty field as well as a
    // finished sequence.
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_TRUE(t.won.empty()) << "the boss is still alive";
    const double killedAt = Now();
    KillAll();
    ASSERT_TRUE(StepUntil([&] { return t.won.size() == 2; }, 5));
    // The async listener is heard first although the plain one was subscribed first, so the order
    // comes from the channel.
    EXPECT_EQ(t.won, (std::vector<std::string>{"async", "sync"}));
    EXPECT_LE(t.wonAt - killedAt, 2 * kFrame + 1e-6) << "checked each physics step";
    EXPECT_EQ(driver->LevelOutcome(), WaveController::Outcome::Won);
    EXPECT_EQ(driver->WavesSpawned(), 2);
    // Three in the first wave, two in the next group and the boss.
    EXPECT_EQ(driver->EnemiesKilled(), 6);
    EXPECT_FLOAT_EQ(world.bindings.LevelProgress(), 1.f);
    // The field stays empty for three more seconds, so a win check that kept firing would add
    // entries.
    RunSeconds(3);
    EXPECT_EQ(t.won.size(), 2u) << "one won message per channel";
}

TEST_F(WaveTimeline, ANonMustClearWaveGoesOnWithItsEnemiesAliveAndAnEmptyMustClearScrollsAtOnce) {
    world.waves->waves = {
        Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}}, false),
        Wave(0.2f, 1.f, {}, true),
        Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}}, false),
    };
    Record();
    Subscribe();
    Load();
    // The second text arrives while the first enemy lives, because the first wave does not ask for
    // a clear field.
    ASSERT_TRUE(StepUntil([&] { return t.texts.size() >= 2; }));
    EXPECT_EQ(driver->AliveCount(), 1) << "the first wave's enemy is still on the field";
    // The second wave is must-clear with that enemy alive: no scroll until it dies.
    RunSeconds(2.5);
    // The 2.5 s give the once-a-second test more than one chance to let the scroll through by
    // mistake. The wave has no enemies of its own, so the leftover alone holds it.
    EXPECT_TRUE(t.movement.empty());
    const double killedAt = Now();
    KillAll();
    ASSERT_TRUE(StepUntil([&] { return !t.movement.empty(); }));
    // The kill may come just after a test, so the scroll can start up to one second and a frame
    // later.
    EXPECT_LE(t.movement[0].first - killedAt, 1.0 + kFrame);
}

TEST_F(WaveTimeline, ALevelOfOneWaveIsTheBossWaveAndWaitsForTheBanner) {
    world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}}, false)};
    Record();
    Load();
    // Both texts are already there when Load() returns, as the first wave is also the last.
    EXPECT_EQ(t.texts, (std::vector<std::string>{"Wave 1/1", "<color=#FF0000>Boss Wave</color>"}));
    EXPECT_FALSE(mediator->SectionCompletedView()->IsHidden());
    // The banner lasts about 2.3 s. At 2.2 s it still holds the wave back, and by 2.5 s the group
    // with no delay has spawned.
    RunSeconds(2.2);
    EXPECT_EQ(driver->EnemiesSpawned(), 0);
    RunSeconds(0.3);
    EXPECT_TRUE(mediator->SectionCompletedView()->IsHidden());
    EXPECT_EQ(driver->EnemiesSpawned(), 1);
}

// GetClosestTarget: squared 3D distance, the horizontal distance bounded by the range, ties to
// the one spawned first.
TEST_F(LevelFixture, ClosestTargetKeepsTiesInSpawnOrderAndBoundsOnlyTheHorizontalDistance) {
    world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 4, 0.f}}, false)};
    Load();
    ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 4; }));
    std::vector<Enemy*> e = Alive();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(driver->GetClosestTarget({0, 0, 0}, 100.f), driver->GetClosestTarget({0, 0, 0}, 100.f));
    // Needs one position per enemy, in spawn order, as it indexes the list by enemy.
    auto place = [&](std::vector<Engine::Vector3> at) {
        for (size_t i = 0; i < e.size(); ++i) e[i]->transform().SetPosition(at[i]);
    };
    // Fifty units off is outside the range of every row, so enemies parked here cannot be chosen.
    const Engine::Vector3 far{50.f, 50.f, 0.f};
    // Distance uses all three axes, but the range limits only x. With enemies at (1, -5, 0) and
    // (2, 0, 0) the squares are 26 and 4, so the second wins although the first is nearer in x. A
    // depth of 5 has the same effect.
    struct Case {
        const char* what;
        std::vector<Engine::Vector3> at;
        float range;
        int expected;  // index, -1 for none
    } cases[] = {
        {"equal distance: the first spawned", {{2, 0, 0}, {-2, 0, 0}, far, far}, 5.f, 0},
        {"equal distance, other order", {{-2, 0, 0}, {2, 0, 0}, far, far}, 5.f, 0},
        {"horizontally near but low loses to level and farther", {{1, -5, 0}, {2, 0, 0}, far, far}, 5.f, 1},
        {"out of horizontal range however near", {{3.5f, 0, 0}, far, far, far}, 3.4f, -1},
        {"the range is inclusive", {{3.4f, 0, 0}, far, far, far}, 3.4f, 0},
        {"range 0 takes only the same x", {{0, 3, 0}, {0.01f, 0, 0}, far, far}, 0.f, 0},
        {"range 0 and no one at that x", {{0.01f, 0, 0}, far, far, far}, 0.f, -1},
        {"z counts in the distance", {{1, 0, 5}, {2, 0, 0}, far, far}, 5.f, 1},
    };
    for (const Case& c : cases) {
        place(c.at);
        Enemy* got = driver->GetClosestTarget({0, 0, 0}, c.range);
        Enemy* want = c.expected < 0 ? nullptr : e[static_cast<size_t>(c.expected)];
        EXPECT_EQ(got, want) << c.what;
    }
    place({{1, 0, 0}, {2, 0, 0}, far, far});
    // Removing the nearest makes the next one the answer without a frame in between.
    Kill(e[0]);
    EXPECT_EQ(driver->GetClosestTarget({0, 0, 0}, 5.f), e[1]) << "a dead enemy has left the list";
    KillAll();
    // An empty field gives null, which callers have to expect.
    EXPECT_EQ(driver->GetClosestTarget({0, 0, 0}, 100.f), nullptr);
}

TEST(LevelProgress, StaysWithinZeroAndOneAndCountsAWaveWithoutANumberAsNotBegun) {
    // The rows fit (second + 1 - third / fourth) / first, with the wave's own share and the total
    // each held between 0 and 1. For 4, 0, 2, 3 that is (1 - 2/3) / 4, about 0.083. For 4, 2, 7, 3
    // the share would be negative, so it counts as 0 and 2/4 remains.
    struct Case {
        int w, c, a, e;
        float expected;
    } cases[] = {
        {4, 0, 2, 3, 0.25f * (1.f - 2.f / 3.f)},
        {4, 2, 0, 5, 0.75f},
        {4, 3, 0, 5, 1.f},
        {4, 1, 0, 0, 0.25f},    // 0/0: the wave counts as not begun
        {4, 1, 2, 0, 0.25f},    // leftovers over an empty wave
        {4, 0, 7, 3, 0.f},      // more leftovers than announced
        {4, 2, 7, 3, 0.5f},
        {0, 0, 0, 0, 0.f},      // no waves at all
        {1, 5, 0, 1, 1.f},
    };
    for (const Case& c : cases) {
        const float p = WaveController::LevelProgress(c.w, c.c, c.a, c.e);
        EXPECT_FALSE(std::isnan(p));
        EXPECT_FLOAT_EQ(p, c.expected) << c.w << " " << c.c << " " << c.a << " " << c.e;
    }
}

// Each death starts its loot; the progress follows removals only, once per enemy.
TEST_F(LevelFixture, ADeathReportedTwiceStartsTheLootTwiceAndTheProgressOnce) {
    // The second wave makes the first worth half of the progress, and its 30 s delay keeps a third
    // enemy out of the counts.
    world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 2, 0.f}}, false),
                          Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 30.f}}, false)};
    int progressPushes = 0;
    std::vector<float> pushed;
    // Heard from the level's first frame on, after the level's start has zeroed the HUD.
    Load();
    world.bindings.OnChangedLevelProgress.Add([&](float v) {
        ++progressPushes;
        pushed.push_back(v);
    }).Forget();
    ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 2; }));
    EXPECT_EQ(progressPushes, 0) << "never at a spawn or a wave's start";
    auto* loot = Resolver().TryResolve<LootController>();
    ASSERT_TRUE(loot);
    Enemy* first = Alive()[0];
    // An enemy may carry no loot; the experience checks then compare with 0.
    const int xp = first->LootHolder() ? first->LootHolder()->xp : 0;
    Kill(first);
    EXPECT_EQ(progressPushes, 1);
    // One of the wave's two enemies is left, so the first half is half done: 0.25. The push comes
    // inside the kill, with no frame stepped.
    EXPECT_FLOAT_EQ(pushed.back(), 0.5f * (1.f - 1.f / 2.f));
    EXPECT_EQ(loot->XpEarned(), xp);
    // The enemy has already left the list, so this second report changes neither the kill count
    // nor the progress.
    driver->EnemyDeath(first);
    EXPECT_EQ(progressPushes, 1);
    EXPECT_EQ(driver->EnemiesKilled(), 1);
    EXPECT_EQ(loot->XpEarned(), 2 * xp) << "the loot runs whether or not the enemy is listed";
}

// A spawn that cannot happen names the kind and the level, and the level plays on to its end.
TEST_F(LevelFixture, AFailedSpawnLogsTheKindAndTheLevelAndTheSequenceGoesOn) {
    // Sets the level number that the log messages below must contain.
    world.gameData.PlayerProgressData().Level = 0;
    auto& prefabs = world.itemHolder.EnemyPrefabs;
    // The wave still asks for this kind, but no prefab is left for it, so its spawn fails at the
    // lookup rather than in the pool.
    prefabs.erase(std::remove_if(prefabs.begin(), prefabs.end(),
                                 [](auto& p) { return p.enemyType == EnemyWaveType::Lvl1_Enemy_2; }),
                  prefabs.end());
    // Five are asked for: one has no prefab and one boss has no instance, so two bosses and the
    // last enemy make three. The good group stands last to show that the sequence gets past both
    // failures.
    world.waves->waves = {Wave(0.2f, 1.f,
                               {{EnemyWaveType::Lvl1_Enemy_2, 1, 0.f},
                                {EnemyWaveType::Lvl1_Boss, 3, 0.f},
                                {EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}},
                               false)};
    bool won = false;
    auto sub = world.bus.Broker<GameWinMessage>().Subscribe([&](const GameWinMessage&) { won = true; });
    // The boss category holds two and may not grow: the third boss finds no instance.
    Load([](Game::Reusable::ObjectPool& pool) {
        for (auto& item : pool.enemyItems)
            if (item.objectToPool.AssetId() == "enemies/Lvl1_Boss") item = {item.objectToPool, 2, false};
    });
    // Either end stops the wait, so a sequence that finishes short of three spawns still reaches
    // the checks that tell why.
    ASSERT_TRUE(RunUntil([&] { return driver->SequenceDone() || driver->EnemiesSpawned() == 3; }, 600));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Lvl1_Enemy_2"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not spawn Lvl1_Enemy_2 in level 0"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not spawn Lvl1_Boss in level 0"));
    ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 3; }, 600));
    EXPECT_EQ(driver->EnemyCountInWave(), 3) << "the skipped ones do not hold the wave's share back";
    KillAll();
    // The win needs only the enemies that did appear to be gone; failed spawns do not block it.
    ASSERT_TRUE(RunUntil([&] { return won; }, 30));
    EXPECT_FLOAT_EQ(world.bindings.LevelProgress(), 1.f);
}

// Every wait of the sequence is game time: at time scale 0.5 the 2 s delay and 0.3 s spacing
// take twice as long on the real clock, and at 0 nothing moves.
TEST_F(LevelFixture, TheSequenceWaitsInScaledTime) {
    // Not the last wave, which would wait for the banner first.
    world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 2, 2.f}}, false), Wave(0.2f, 1.f, {}, false)};
    Load();
    // At scale 0 the unscaled clock still runs, so the loop below ends. Its 5 s are longer than
    // the group's 2 s delay, which would have spawned an enemy if the wait used real time.
    Engine::Time::SetTimeScale(0.f);
    const double frozen = app.Time().unscaledTime;
    while (app.Time().unscaledTime < frozen + 5.0) app.Step();
    EXPECT_EQ(driver->EnemiesSpawned(), 0);
    Engine::Time::SetTimeScale(0.5f);
    const double start = app.Time().unscaledTime;
    std::vector<double> spawns;
    // The 10 s limit ends the loop if the sequence stalls; the two spawns are due after about 4.6
    // s.
    while (spawns.size() < 2 && app.Time().unscaledTime < start + 10.0) {
        const int before = driver->EnemiesSpawned();
        app.Step();
        if (driver->EnemiesSpawned() > before) spawns.push_back(app.Time().unscaledTime);
    }
    ASSERT_EQ(spawns.size(), 2u);
    // Two seconds at half speed take 4 real seconds, and the 0.3 s spacing takes 0.6.
    EXPECT_NEAR(spawns[0] - start, 4.0, 3.0 / 60);
    EXPECT_NEAR(spawns[1] - spawns[0], 0.6, 2.0 / 60);
    // The scale is global to the engine, so it goes back to 1 for whatever runs next.
    Engine::Time::SetTimeScale(1.f);
}
