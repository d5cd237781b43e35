/*
 * Follows enemies through their whole life in a running fight: the walk in, the strikes, death,
 * the return to the pool and reuse. Each test sets the player's attack range to zero before
 * loading, so that only the test's own calls hurt the enemy, then waits for the first spawn. From
 * there it advances time and compares the enemy's state with the level driver's counts, the pool
 * and the player's runtime health.
 */
#include "FightFixture.h"

#include <cmath>

#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "nav/NavAgent.h"

using namespace FightTest;

namespace {
// Gives null for an empty list, so callers first wait until ActiveEnemies has something in it.
Enemy* Spawned(std::vector<Enemy*> enemies) { return enemies.empty() ? nullptr : enemies.front(); }
}  // namespace

TEST_F(Fight, AnEnemyWalksToWhereThePlayerStoodStopsAtItsRangeAndAttacksInALoop) {
    world.runtime.AttackRange = 0.f;  // the player lets it come
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}})});
    ASSERT_TRUE(RunUntil([&] { return !ActiveEnemies().empty(); }, kFirstSpawnWithin));
    Enemy* enemy = Spawned(ActiveEnemies());
    EXPECT_TRUE(enemy->IsWalking());
    EXPECT_NEAR(enemy->transform().Position().x, kSpawnX, 0.1f);
    // Kept before the player is moved, because the stopping distance is measured from this old
    // spot.
    const float startX = player->transform().Position().x;
    RunSeconds(0.2);
    // The walk was aimed where the player stood; moving the player now changes nothing.
    player->transform().SetPosition({startX - 3.f, kGroundY, 0.f});
    ASSERT_TRUE(RunUntil([&] { return enemy->IsInAttackLoop(); }, 10.0));
    // Had the enemy followed the player, it would stand 3 units further left and this difference
    // would be range - 3.
    EXPECT_NEAR(enemy->transform().Position().x - startX, enemy->range, 0.1f);
    EXPECT_FALSE(enemy->IsWalking());

    // Strikes land on the clip's "OnAttack", one clip per attack rate.
    std::vector<double> strikes;
    // Holds the health of the previous frame, so each drop marks one strike at the time it landed.
    // The wait ends on the third drop, which is what the exact total below relies on.
    float health = world.runtime.CurrentHealth;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (world.runtime.CurrentHealth < health) strikes.push_back(Now());
            health = world.runtime.CurrentHealth;
            return strikes.size() >= 3;
        },
        6.0));
    // Strikes are seen only once a frame, hence a tolerance of one and a half frames at 60 per
    // second.
    EXPECT_NEAR(strikes[1] - strikes[0], enemy->attakTimeRate, 1.5 / 60.0);
    EXPECT_NEAR(strikes[2] - strikes[1], enemy->attakTimeRate, 1.5 / 60.0);
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 50.f - 3.f * enemy->damage);
}

TEST_F(Fight, AnEnemysDeathReportsItselfThenSmokesPlaysItsClipAndGoesBackToThePool) {
    world.runtime.AttackRange = 0.f;
    // The second entry is due long after the test ends, so killing the first enemy does not finish
    // the level.
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}, {EnemyWaveType::Lvl1_Enemy_1, 1, 1.0e5f}})});
    ASSERT_TRUE(RunUntil([&] { return !ActiveEnemies().empty(); }, kFirstSpawnWithin));
    Enemy* enemy = Spawned(ActiveEnemies());
    RunSeconds(1.0);
    ASSERT_EQ(driver->AliveCount(), 1);
    auto* agent = enemy->gameObject().GetComponent<Engine::NavAgent>();

    // A hit of 30 takes it below zero, takes its bar away with the death and still shows its text.
    const float left = enemy->baseHealth - 30.f;
    enemy->GetDamage(30.f, {});
    EXPECT_TRUE(enemy->IsDeath());
    EXPECT_FLOAT_EQ(enemy->CurrentHealth(), left);
    EXPECT_TRUE(agent->IsStopped());
    EXPECT_EQ(driver->AliveCount(), 0) << "reported to the level driver at once";
    EXPECT_EQ(driver->EnemiesKilled(), 1);
    EXPECT_FALSE(enemy->healthBarController->barModel->ActiveSelf()) << "no empty bar during the death clip";
    const Engine::Vector3 at = enemy->transform().Position();

    RunSeconds(0.05);
    auto smokes = pool->GetAllPooledObjects(Engine::TemplateRef("fx/DeathSmoke"));
    // The pool's list can hold idle instances too, so the one in use is picked by its active flag.
    auto smoke = std::find_if(smokes.begin(), smokes.end(), [](auto* g) { return g->ActiveSelf(); });
    ASSERT_NE(smoke, smokes.end()) << "a death smoke from the pool";
    EXPECT_NEAR((*smoke)->transform().Position().y, at.y + 0.2f, 1e-4f);
    // The text shows the full hit of 30, although the enemy had less health than that left.
    EXPECT_EQ(FloatingTexts(), (std::vector<std::string>{"-30"}));
    ASSERT_NE(enemy->GetAnimationSystem()->OneShotClip(), nullptr);
    EXPECT_EQ(enemy->GetAnimationSystem()->OneShotClip()->Name(), "Enemy_Death");

    enemy->GetDamage(5.f, {});
    EXPECT_FLOAT_EQ(enemy->CurrentHealth(), left) << "a hit after death is ignored";

    // Gone after the fade-in (0.16 s for the 1.1 s clip and its 0.5 s offset) and 1.1 / 1.1 s.
    RunSeconds(1.05);
    // This is 0.05 + 1.05 = 1.10 s after the death, just short of the 0.16 + 1.0 = 1.16 s it
    // takes; the wait below allows up to 1.30 s.
    EXPECT_TRUE(enemy->gameObject().ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !enemy->gameObject().ActiveSelf(); }, 0.2));
    EXPECT_FALSE(enemy->GetAnimationSystem()->HasOneShot()) << "a reused instance starts on its locomotion";
}

TEST_F(Fight, AReusedEnemyStartsItsLifeAfresh) {
    world.runtime.AttackRange = 0.f;
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}, {EnemyWaveType::Lvl1_Enemy_1, 1, 3.f}})});
    ASSERT_TRUE(RunUntil([&] { return !ActiveEnemies().empty(); }, kFirstSpawnWithin));
    Enemy* first = Spawned(ActiveEnemies());
    // A small hit before the killing one leaves more of a used life behind for the checks on the
    // next spawn.
    first->GetDamage(1.f, {});
    first->GetDamage(10.f, {});
    ASSERT_TRUE(RunUntil([&] { return ActiveEnemies().empty(); }, 3.0));
    // The pool hands out the other instance first, then this one again: spawn twice more.
    ASSERT_TRUE(RunUntil([&] { return !ActiveEnemies().empty(); }, 4.0));
    Enemy* next = Spawned(ActiveEnemies());
    // Death flag, health, bar, walk and model scale all change during a life, so each has to be
    // back at its starting value.
    EXPECT_FALSE(next->IsDeath());
    EXPECT_FLOAT_EQ(next->CurrentHealth(), next->baseHealth);
    EXPECT_FALSE(next->healthBarController->barModel->ActiveSelf()) << "a full bar is hidden";
    EXPECT_TRUE(next->IsWalking());
    EXPECT_EQ(next->model->transform().LocalScale(), (Engine::Vector3{1.f, 1.f, 1.f}));
}

TEST_F(Fight, AnEnemyArrivingAfterThePlayersDeathStopsItsLoopAtOnce) {
    world.runtime.AttackRange = 0.f;
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}})});
    ASSERT_TRUE(RunUntil([&] { return !ActiveEnemies().empty(); }, kFirstSpawnWithin));
    Enemy* enemy = Spawned(ActiveEnemies());
    // 100 damage is more than the player's 50 health, so the player dies while the enemy is still
    // on its way.
    player->GetDamage(100.f, {});
    ASSERT_TRUE(RunUntil([&] { return !enemy->IsWalking(); }, 10.0));
    // Gives the blend from walking to idle time to finish before its weight is read.
    RunSeconds(0.3);
    EXPECT_FALSE(enemy->IsInAttackLoop());
    EXPECT_FLOAT_EQ(enemy->GetAnimationSystem()->LocomotionWeight(0), 1.f) << "idle on arrival";
    EXPECT_EQ(world.winsHeard, 0);
}
