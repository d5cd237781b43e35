#include "FightFixture.h"

#include "Scripts/GamePlay/SO/WaveData.h"

using namespace FightTest;

// The first authored level, fought with the run's start-up stats (damage 1, attack time 0.5, range
// 3.4) and no items: a full-health player wins it, a weak one loses it; either way one outcome.
TEST_F(Fight, TheFirstLevelIsWonWithoutItemsAndLostByAWeakPlayer) {
    struct Case {
        float health;
        bool won;
    } cases[] = {{50.f, true}, {10.f, false}};
    auto& records = app.GetService<Engine::ContentService>().Records();
    auto level = records.Get<Gameplay::SO::WaveData>("Level1Waves");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        world.runtime.Health = world.runtime.MaxHealth = world.runtime.CurrentHealth = c.health;
        world.winsHeard = world.lossesHeard = world.asyncLossesHeard = 0;
        world.outcomeOrder.clear();
        Load(level->waves);
        ASSERT_TRUE(RunUntil([&] { return world.winsHeard + world.lossesHeard > 0; }, 120.0));
        RunSeconds(3.0);
        EXPECT_EQ(world.winsHeard, c.won ? 1 : 0);
        EXPECT_EQ(world.lossesHeard, c.won ? 0 : 1);
        if (c.won) {
            EXPECT_EQ(driver->EnemiesKilled(), driver->EnemiesSpawned());
        } else {
            EXPECT_TRUE(player->IsDeath());
        }
    }
}
