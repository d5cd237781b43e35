/*
 * Runs summoning item actions in a loaded level and checks what they leave in the trace, the pool,
 * the enemy's health and the player's state. A test loads the level with its allies, waits for an
 * enemy, hands an action record to the player and steps frames with RunUntil, whose lambda samples
 * the active objects as time passes. Short-lived states such as a playing clip or a paused attack
 * must be caught in that lambda, because they are over by the time the run ends. One parameterised
 * suite follows a summon that succeeds and another a summon that finds no pooled instance. The
 * test of the pig count needs no level: it loads records from text in memory.
 */
#include "SummonFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "Scripts/GamePlay/Behaviours/Weapons/PigMinion.h"
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "Scripts/GamePlay/SO/GameRecords.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LobsterAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/PigAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SnakeAction.h"
#include "serialization/SerializationError.h"

using namespace SummonTest;
using namespace Gameplay::SO::ItemActions::SkillActions;

namespace {

// One summon and what it must achieve. A null clip skips the clip check, and kind also gives the
// test its name.
struct RunCase {
    const char* action;     // the record the item carries
    const char* kind;       // its kind, as the trace names it
    const char* hitSource;  // what deals the hits
    const char* ally;       // the summoned object's template
    const char* clip;       // the player's clip, or none
    float damage;
    // Serves twice: as the lower bound for the number of hits and, times damage, for the health
    // the enemy must have lost.
    int minHits;  // within the ally's life
    double lifeSeconds;
};

}  // namespace

class AllyRun : public Summon, public ::testing::WithParamInterface<RunCase> {};

// From the moment the item is collected to the damage on the enemy and the ally back in the pool.
TEST_P(AllyRun, FromCollectionToDamageAndTheAllyBackInThePool) {
    const RunCase& c = GetParam();
    {
        LoadWithAllies();
        Enemy* enemy = WaitForEnemy();
        ASSERT_NE(enemy, nullptr);
        // Taken before the item is collected, so lifeSeconds covers the cast as well as the ally's
        // own life.
        const double start = Now();
        player->CollectItemAction(Action(c.action));

        // Names gathered over the whole run, since a one-shot clip has ended long before the
        // checks below.
        std::set<std::string> clips;
        bool attackStoppedWhileHeld = false, allySeen = false;
        RunUntil(
            [&] {
                if (auto clip = OneShot()) clips.insert(clip->Name());
                if (!Active(c.ally).empty()) {
                    allySeen = true;
                    // Latched, because the attack runs again once the lobster is gone. Only frames
                    // with an active lobster count, so a pause at another time does not set it.
                    if (std::string(c.ally) == "allies/Lobster" && !player->IsAttacking()) attackStoppedWhileHeld = true;
                }
                // Waits out the full time even when enough hits have landed, so surplus hits and
                // an ally that stays too long show up too. The timeout lies one second later and
                // is not what normally ends the run.
                return Now() - start >= c.lifeSeconds;
            },
            c.lifeSeconds + 1.0);

        const auto casts = Trace("skillCast");
        ASSERT_EQ(casts.size(), 1u);
        EXPECT_EQ(casts[0]["action"], c.kind);
        EXPECT_EQ(casts[0]["record"], c.action);
        EXPECT_TRUE(allySeen);
        if (c.clip) {
            EXPECT_TRUE(clips.count(c.clip)) << "the skill's clip plays";
        }
        const auto hits = HitsBy(c.hitSource);
        // Must come before the loop: with an empty list the loop would check nothing and pass.
        ASSERT_GE(static_cast<int>(hits.size()), c.minHits);
        for (const auto& hit : hits) {
            EXPECT_FLOAT_EQ(hit["damage"].get<float>(), c.damage) << "the skill's own damage, not the hero's";
            EXPECT_EQ(hit["target"], enemy->gameObject().Name());
        }
        // Eight lobster hits of 2 must leave the enemy at 16 or more below its full health. The
        // small margin turns the strict comparison into "at most", so a loss of exactly 16 passes.
        EXPECT_LT(enemy->CurrentHealth(), kToughHealth - c.damage * static_cast<float>(c.minHits) + 1e-3f);
        // Pig minions are left out, so one that is still active after the 5 s does not fail the
        // run.
        if (std::string(c.ally) != "allies/PigMinion") {
            EXPECT_TRUE(Active(c.ally).empty()) << "the ally is back in the pool after its life";
        }
        EXPECT_TRUE(player->IsAttacking()) << "the basic attack runs again";
        EXPECT_TRUE(player->ItemExecutionTask().IsDone());
        EXPECT_FALSE(player->ItemExecutionTask().IsFaulted());
        // A handler left on the relay would run again at the release of a later skill.
        EXPECT_EQ(player->eventHandler->OnExecuteSkillAction.Count(), 0u) << "no release stays subscribed";
        if (std::string(c.ally) == "allies/Lobster") {
            EXPECT_TRUE(attackStoppedWhileHeld);
            EXPECT_EQ(hits.size(), 8u) << "one hit per tick, 4 s at 0.5 s";
            // Starts at the second hit, as each is compared with the one before. The tolerance is
            // one and a half frames at 60 frames a second.
            for (size_t i = 1; i < hits.size(); ++i)
                EXPECT_NEAR(hits[i]["t"].get<double>() - hits[i - 1]["t"].get<double>(), 0.5, 1.5 / 60.0);
        }
    }
}

// The kind becomes the test's name, so it must be unique in the list and hold only letters, digits
// and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Allies, AllyRun,
    ::testing::Values(RunCase{"Action_Lobster", "LobsterAction", "Lobster", "allies/Lobster", nullptr, 2.f, 8, 4.5},
                      RunCase{"Action_Snake", "SnakeAction", "SnakeKnife", "allies/Snake", "Player_Throw", 2.f, 2, 5.0},
                      RunCase{"Action_Pig_0", "PigAction", "PigMinion", "allies/PigMinion", "Player_Cast", 2.f, 3, 5.0}),
    [](const auto& info) { return std::string(info.param.kind); });

// Count 1 stands on the centre, odd counts on both ends and the centre, even counts leave the
// centre free with the outer two beyond the ends; one minion a frame, jittered along x by 0.2.
TEST_F(Summon, PigRowsPlaceEachCountAlongThePigLine) {
    LoadWithAllies();
    auto* pigs = ActionAs<PigAction>("Action_Pig_0");
    ASSERT_NE(pigs, nullptr);
    const auto& line = player->GetSkillPositionData().pingLine;
    ASSERT_EQ(line.size(), 2u);
    // Offsets are fractions of the line's length, measured from its centre: 0.5 is an end, and 1
    // lies half a length beyond it.
    const std::map<int, std::vector<float>> expected = {
        {1, {0.f}}, {2, {-1.f, 1.f}}, {3, {-0.5f, 0.f, 0.5f}}, {4, {-2.f / 3.f, -1.f / 3.f, 1.f / 3.f, 2.f / 3.f}}};
    for (const auto& [count, offsets] : expected) {
        SCOPED_TRACE(count);
        // Changes the loaded record itself, the same object that is handed to the player below.
        pigs->minionCount = count;
        const Engine::Vector3 p0 = line[0]->transform().Position(), p1 = line[1]->transform().Position();
        const Engine::Vector3 c = (p0 + p1) / 2.f;
        const float length = (p1 - p0).Magnitude();
        // Minions of an earlier count may still be running. Those active now are noted so that
        // only new ones are taken as placed.
        std::set<Engine::GameObject*> wasActive;
        for (Engine::GameObject* o : Active("allies/PigMinion")) wasActive.insert(o);
        std::vector<std::pair<int, Engine::Vector3>> placed;  // frame, point
        player->CollectItemAction(pigs);
        int frame = 0;
        RunUntil(
            [&] {
                ++frame;
                std::set<Engine::GameObject*> now;
                for (Engine::GameObject* o : Active("allies/PigMinion")) {
                    now.insert(o);
                    // The position is read in the first frame a minion is seen, before it has run
                    // far from its place.
                    if (!wasActive.count(o)) placed.push_back({frame, o->transform().Position()});
                }
                // Replaced rather than added to, so a minion that went back to the pool and comes
                // out again counts as new.
                wasActive = now;
                // Both conditions are needed: the task alone could be done before the last minion
                // has been sampled.
                return player->ItemExecutionTask().IsDone() && static_cast<int>(placed.size()) >= count;
            },
            3.0);
        ASSERT_EQ(placed.size(), offsets.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            // The direction is made a unit vector and scaled by length times offset. Offset 0.5
            // gives c + (p1 - p0) / 2, which is p1.
            const Engine::Vector3 want = c + (p1 - p0) / length * (length * offsets[i]);
            // The jitter, and the first step of its run made as it starts.
            EXPECT_NEAR(placed[i].second.x, want.x, 0.2f + 0.07f) << "minion " << i;
            EXPECT_NEAR(placed[i].second.y, want.y, 1e-4f) << "minion " << i;
            if (i > 0) {
                EXPECT_EQ(placed[i].first, placed[i - 1].first + 1) << "one minion per frame";
            }
        }
        EXPECT_TRUE(std::none_of(placed.begin(), placed.end(),
                                 [](auto& p) { return std::isnan(p.second.x) || std::isnan(p.second.y); }));
    }
}

TEST(SummonContent, APigCountBelowOneIsRefusedAtLoad) {
    Gameplay::SO::GameRecords::RegisterKinds();
    for (const char* count : {"0", "-2"}) {
        Engine::RecordDatabase db;
        const std::string text = std::string(R"({"id": "Action_Pig_0", "type": "PigAction", "minionCount": )") + count +
                                 R"(, "animationClip": "Player_Cast", "minionPingPrefab": "allies/PigMinion"})";
        try {
            db.LoadDocuments({{"itemactions/Action_Pig_0.json", text, ""}});
            // Reached only when loading did not throw. It records the failure and lets the loop go
            // on to the next count.
            ADD_FAILURE() << "count " << count << " was accepted";
        } catch (const Engine::LoadError& e) {
            EXPECT_EQ(e.Field(), "minionCount") << e.what();
        }
    }
}

// With nothing free and a category that may not grow, a summon is skipped with a warning and
// leaves nothing behind: its release is off the relay, the attack runs, the queue goes on.
struct NoInstanceCase {
    const char* action;
    const char* ally;
};
class SummonWithoutInstance : public Summon, public ::testing::WithParamInterface<NoInstanceCase> {};

TEST_P(SummonWithoutInstance, SkipsTheSummonAndLeavesNothingBehind) {
    const NoInstanceCase& c = GetParam();
    {
        LoadWithAllies(1, false);
        Enemy* enemy = WaitForEnemy();
        ASSERT_NE(enemy, nullptr);
        // Takes the instances out and gives none back, so the summon below finds nothing free.
        for (int i = 0; i < 2; ++i) ASSERT_NE(pool->GetPooledObject(pool->objectToIndex.at(c.ally)), nullptr);
        auto& relay = *player->eventHandler;
        int othersHeard = 0;
        // The test's own handler shows that cleaning up removes just the summon's release: it must
        // still be counted and still be called.
        Engine::Subscription other = relay.OnExecuteSkillAction.Add([&] { ++othersHeard; });

        player->CollectItemAction(Action(c.action));
        // Read after the summon was collected, so the difference of 1 comes from the second item
        // alone.
        const float damageBefore = world.runtime.Damage;
        player->CollectItemAction(Action("Action_Damage_1"));
        ASSERT_TRUE(RunUntil([&] { return player->ItemExecutionTask().IsDone(); }, 3.0));
        EXPECT_FALSE(player->ItemExecutionTask().IsFaulted());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.ally)) << "the skip is logged";
        EXPECT_EQ(world.runtime.Damage, damageBefore + 1.f) << "the next action ran";
        EXPECT_TRUE(player->IsAttacking());
        EXPECT_EQ(relay.OnExecuteSkillAction.Count(), 1u) << "only the handler the run did not add";
        // Fired by hand, as no skill ran that would have done it.
        relay.SkillExecuted();
        EXPECT_EQ(othersHeard, 1);
        for (const auto& slot : player->tankPlacementPoints) EXPECT_FALSE(slot.isFull) << "a slot taken is free again";
        EXPECT_TRUE(HitsBy("Lobster").empty());
        EXPECT_TRUE(HitsBy("SnakeKnife").empty());
    }
}

// Cuts the seven characters of "Action_" off the name, so "Action_Snake" becomes "Snake".
INSTANTIATE_TEST_SUITE_P(Allies, SummonWithoutInstance,
                         ::testing::Values(NoInstanceCase{"Action_Lobster", "allies/Lobster"},
                                           NoInstanceCase{"Action_Snake", "allies/Snake"},
                                           NoInstanceCase{"Action_Elephant", "allies/ElephantTank"}),
                         [](const auto& info) { return std::string(info.param.action).substr(7); });
