/*
 * Decides by hand who dies first in a level with one enemy and one player, then checks that just
 * one outcome is announced. Subscribers on the sync and async channels of the won and lost
 * messages append to a shared list, so a test sees both which messages were sent and in what
 * order. Each test loads the level, waits for the enemy to spawn, forces the deaths and then runs
 * on to catch a late second message.
 */
#include "LevelFixture.h"

using namespace LevelTest;

namespace {

// Counts what each of four subscribers hears: won and lost, on each channel.
class Outcome : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // Must be set before Load, which the tests call after this set-up.
        withPlayer = true;
        // The player hits nothing: the test decides who dies when.
        world.runtime.AttackRange = -1.f;
        world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}}, false)};
        auto& win = world.bus.Broker<GameWinMessage>();
        auto& fail = world.bus.Broker<GameFailMessage>();
        subs.push_back(win.Subscribe([this](const GameWinMessage&) { heard.push_back("won sync"); }));
        subs.push_back(win.Subscribe([this](const GameWinMessage&, Engine::CancellationToken) -> Engine::Task<> {
            heard.push_back("won async");
            return Engine::Task<>::Completed();
        }));
        subs.push_back(fail.Subscribe([this](const GameFailMessage&) { heard.push_back("lost sync"); }));
        subs.push_back(fail.Subscribe([this](const GameFailMessage&, Engine::CancellationToken) -> Engine::Task<> {
            heard.push_back("lost async");
            return Engine::Task<>::Completed();
        }));
    }
    void KillPlayer() {
        // Work started by the hit, such as the death clip, then belongs to the level scene, as it
        // would in play.
        Engine::Application::OwnerScope owner(app, scene);
        player->GetDamage(1e6f, Engine::TemplateRef());
    }

    std::vector<std::string> heard;
    std::vector<Engine::Subscription> subs;
};

}  // namespace

TEST_F(Outcome, ThePlayersDeathEndsTheLevelEvenWhenTheLastEnemyDiesDuringItsClip) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 1; }));
    KillPlayer();
    ASSERT_TRUE(player->IsDeath());
    // One frame puts the enemy's death inside the player's death clip, when the wave sequence
    // could otherwise count the level as cleared.
    app.Step();
    KillAll();
    ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }, 600)) << "the death clip ends with the lost message";
    // One death gives one message per channel, the async one first.
    EXPECT_EQ(heard, (std::vector<std::string>{"lost async", "lost sync"}));
    RunSeconds(3);
    EXPECT_EQ(heard.size(), 2u) << "no won message after the player's death";
    EXPECT_EQ(driver->LevelOutcome(), WaveController::Outcome::Lost);
    EXPECT_TRUE(driver->SequenceDone());
}

TEST_F(Outcome, ALevelWonFirstStaysWonWhenThePlayerDiesAfterwards) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 1; }));
    KillAll();
    ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }, 60));
    EXPECT_EQ(heard, (std::vector<std::string>{"won async", "won sync"}));
    KillPlayer();
    RunSeconds(5);
    EXPECT_EQ(heard.size(), 2u) << "no lost message after the won message";
    EXPECT_EQ(driver->LevelOutcome(), WaveController::Outcome::Won);
}

TEST_F(Outcome, ALostMessageHeardOnEitherChannelWithholdsTheWin) {
    for (bool asyncOnly : {true, false}) {
        SCOPED_TRACE(asyncOnly ? "async" : "sync");
        // The list outlives each Load, so it is emptied before the second round.
        heard.clear();
        Load();
        ASSERT_TRUE(RunUntil([&] { return driver->EnemiesSpawned() == 1; }));
        auto& fail = world.bus.Broker<GameFailMessage>();
        if (asyncOnly)
            fail.PublishAsync(GameFailMessage{}).Forget();
        else
            fail.Publish(GameFailMessage{});
        KillAll();
        RunSeconds(1);
        // The one entry is the message this test published on its channel; a win would have added
        // two more.
        EXPECT_EQ(heard.size(), 1u);
        EXPECT_EQ(driver->LevelOutcome(), WaveController::Outcome::Lost);
    }
}
