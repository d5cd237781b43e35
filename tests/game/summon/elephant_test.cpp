#include "SummonFixture.h"

#include <cmath>
#include <set>

#include "Scripts/GamePlay/Behaviours/Allies/ElephantTank.h"
#include "Scripts/GamePlay/Character/SkillPlacementInfo.h"

using namespace SummonTest;

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

// The tank grows in for 0.3 s, tries a shot every 0.5 s for its 4 s (eight shots at an enemy that
// stays in range), frees its slot as it starts to shrink and is back in the pool 0.3 s later.
TEST_F(Summon, TheElephantTankFiresEightShellsOverItsLifetimeThenGoesBack) {
    LoadWithAllies();
    Enemy* enemy = WaitForEnemy();
    ASSERT_NE(enemy, nullptr);
    Gameplay::Character::SkillPlacementInfo& slot = player->tankPlacementPoints[0];
    ASSERT_FALSE(slot.isFull);
    player->CollectItemAction(Action("Action_Elephant"));
    EXPECT_TRUE(player->ItemExecutionTask().IsDone()) << "the run ends as soon as the tank stands";
    EXPECT_TRUE(player->IsAttacking()) << "the hero keeps its own attack";
    ASSERT_EQ(Active("allies/ElephantTank").size(), 1u);
    Engine::GameObject* tank = Active("allies/ElephantTank").front();
    EXPECT_TRUE(slot.isFull);
    EXPECT_NEAR(tank->transform().Position().x, slot.position->transform().Position().x, 1e-4f);
    const double placed = Now();

    std::vector<double> shots;
    double freed = -1, gone = -1;
    std::set<Engine::GameObject*> flying;
    RunUntil(
        [&] {
            std::set<Engine::GameObject*> now;
            for (Engine::GameObject* s : Active("allies/TankShell")) {
                now.insert(s);
                if (!flying.count(s)) shots.push_back(Now() - placed);
            }
            flying = now;
            if (freed < 0 && !slot.isFull) freed = Now() - placed;
            if (gone < 0 && !tank->ActiveSelf()) gone = Now() - placed;
            return gone >= 0 && Active("allies/TankShell").empty();
        },
        8.0);

    ASSERT_EQ(shots.size(), 8u);
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_NEAR(shots[i], 0.3 + 0.5 * static_cast<double>(i), 2 * kFrame) << "shot " << i;
    EXPECT_NEAR(freed, 4.3, 2 * kFrame) << "the slot is free as the shrink begins";
    EXPECT_NEAR(gone, 4.6, 2 * kFrame);
    EXPECT_FLOAT_EQ(tank->transform().LocalScale().x, 1.f) << "a tank back in the pool has its size again";

    const auto hits = HitsBy("TankShell");
    ASSERT_EQ(hits.size(), 8u) << "every shell lands on the enemy that stands still";
    for (const auto& hit : hits) {
        EXPECT_FLOAT_EQ(hit["damage"].get<float>(), 2.f) << "the action's damage, not the shell's own";
        EXPECT_EQ(hit["target"], enemy->gameObject().Name());
    }
    EXPECT_EQ(Trace("skillCast").size(), 1u);
}

// Slots fill in order; with all taken an elephant does nothing, and a shrinking tank's slot is
// free for the next one at once.
TEST_F(Summon, ElephantsTakeFreeSlotsOnlyAndAShrinkingTankGivesItsSlotBack) {
    LoadWithAllies();
    ASSERT_NE(WaitForEnemy(), nullptr);
    auto& slots = player->tankPlacementPoints;
    for (int i = 0; i < 4; ++i) player->CollectItemAction(Action("Action_Elephant"));
    RunSeconds(0.1);
    EXPECT_EQ(Active("allies/ElephantTank").size(), slots.size()) << "one tank per slot, the fourth does nothing";
    for (auto& slot : slots) EXPECT_TRUE(slot.isFull);
    EXPECT_TRUE(player->ItemExecutionTask().IsDone());

    RunSeconds(4.3 - 0.1 + 2 * kFrame);
    ASSERT_FALSE(slots[0].isFull);
    player->CollectItemAction(Action("Action_Elephant"));
    EXPECT_TRUE(slots[0].isFull) << "taken again while the old tank still shrinks";
    EXPECT_EQ(Active("allies/ElephantTank").size(), slots.size() + 1);
}

// A tank put away before its life is over (the level clears its pool) stops firing and gives its
// slot back, so the slot is not lost for the rest of the level.
TEST_F(Summon, ATankPutAwayEarlyStopsAndFreesItsSlot) {
    LoadWithAllies();
    ASSERT_NE(WaitForEnemy(), nullptr);
    player->CollectItemAction(Action("Action_Elephant"));
    Engine::GameObject* tank = Active("allies/ElephantTank").front();
    RunSeconds(1.0);
    const size_t before = HitsBy("TankShell").size();
    tank->SetActive(false);
    EXPECT_FALSE(player->tankPlacementPoints[0].isFull);
    RunSeconds(3.0);
    EXPECT_LE(HitsBy("TankShell").size(), before + 1) << "only a shell already in the air lands";
    EXPECT_TRUE(Active("allies/TankShell").empty());
}
