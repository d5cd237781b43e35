#include "SkillsFixture.h"

#include <set>

#include "Scripts/GamePlay/Behaviours/SkillBehaviours/OctopusLightning.h"
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/DynamiteAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/JumpProjectileAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/ThrowObjectAction.h"

using namespace SkillsTest;

namespace {

struct SkillCase {
    const char* record;
    const char* action;  // the kind the trace names
    const char* clip;    // empty: the skill plays none and holds nothing
    const char* prefab;
    float damage;
};

const SkillCase kCases[] = {
    {"Action_Dynamite_0", "DynamiteAction", "Player_Throw", "skills/Dynamite_0", 4.f},
    {"Action_Octopus_0", "OctopusLightiningAction", "Player_Cast", "skills/OctopusLightning", 5.f},
    {"Action_Knife_0", "ThrowObjectAction", "Player_Throw", "skills/Knife_0", 3.f},
    {"Action_Stick_1", "ThrowObjectAction", "Player_Throw", "skills/Stick_1", 4.f},
    {"Action_Duck_0", "LineProjectileAction", "Player_Throw", "skills/Duck_0", 3.f},
    {"Action_SwordFish_0", "LineProjectileAction", "Player_Throw", "skills/SwordFish", 3.f},
    {"Action_Frog_0", "JumpProjectileAction", "", "skills/Frog_0", 3.f},
    {"Action_Lightning_1", "LightningAction", "", "skills/Lightning_1", 8.f},
};

}  // namespace

// Each thrown skill, from its collection to the hit: the clip it plays, the object leaving the
// hand, the skill object's own damage on the enemy (once), the trace, and the object back in the
// pool, with the relay and the basic attack as they were.
TEST_F(Skills, EachThrownSkillRunsFromCollectionToItsOwnDamageAndItsObjectGoesBack) {
    for (const SkillCase& c : kCases) {
        SCOPED_TRACE(c.record);
        LoadWithEnemy({c.prefab});
        Enemy* enemy = WaitForEnemyInReach();
        ASSERT_NE(enemy, nullptr);
        Gameplay::SO::ItemAction* action = Record(c.record);
        ASSERT_NE(action, nullptr);
        auto& relay = *player->eventHandler;
        const size_t relayHandlers = relay.OnExecuteSkillAction.Count();
        const float health = enemy->CurrentHealth();
        const bool held = c.clip[0] != '\0';

        OpenTrace();
        player->CollectItemAction(action);
        bool clipSeen = false, heldSeen = false, releasedSeen = false, attackStopped = false;
        std::set<Engine::GameObject*> instances;
        RunUntil(
            [&] {
                clipSeen = clipSeen || (held && OneShotName() == c.clip);
                attackStopped = attackStopped || !player->IsAttacking();
                for (Engine::GameObject* o : pool->GetAllPooledObjects(Engine::TemplateRef(c.prefab))) {
                    if (!o->ActiveSelf()) continue;
                    instances.insert(o);
                    if (InHand(*o)) heldSeen = true;
                    else if (heldSeen) releasedSeen = true;
                }
                return player->ItemExecutionTask().IsDone() && ActiveCount(c.prefab) == 0;
            },
            8.0);
        const auto trace = CloseTrace();

        EXPECT_TRUE(player->ItemExecutionTask().IsSucceeded());
        EXPECT_FLOAT_EQ(health - enemy->CurrentHealth(), c.damage) << "the skill object's own damage, once";
        EXPECT_EQ(ActiveCount(c.prefab), 0) << "back in the pool";
        EXPECT_EQ(instances.size(), 1u);
        EXPECT_EQ(clipSeen, held);
        EXPECT_EQ(heldSeen, held);
        EXPECT_EQ(releasedSeen, held) << "held skills leave the hand on the clip's release";
        EXPECT_EQ(attackStopped, held) << "only held skills pause the basic attack";
        EXPECT_TRUE(player->IsAttacking());
        EXPECT_EQ(relay.OnExecuteSkillAction.Count(), relayHandlers) << "the run removed its release";

        int casts = 0, hits = 0;
        for (const auto& line : trace) {
            if (line["event"] == "skillCast" && line["action"] == c.action && line["record"] == c.record) ++casts;
            if (line["event"] == "skillHit") {
                ++hits;
                EXPECT_FLOAT_EQ(line["damage"].get<float>(), c.damage);
                EXPECT_EQ(line["target"], enemy->gameObject().Name());
            }
        }
        EXPECT_EQ(casts, 1);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    }
}

// With nobody in reach a dynamite waits with the hand empty and the attack going; the level
// unloads under it. Nothing of that run is left: the next level's throw is held, released and
// hits like a first one.
TEST_F(Skills, AThrowCanceledByASceneUnloadLeavesNothingForTheThrowOfTheNextLevel) {
    Load();
    pool->AddPoolItem({Engine::TemplateRef("skills/Dynamite_0"), 2, true});
    Gameplay::SO::ItemAction* dynamite = Record("Action_Dynamite_0");
    player->CollectItemAction(dynamite);
    RunSeconds(1.0);
    EXPECT_FALSE(player->ItemExecutionTask().IsDone()) << "waiting for a target";
    EXPECT_TRUE(player->IsAttacking());
    EXPECT_EQ(ActiveCount("skills/Dynamite_0"), 0);
    ASSERT_NE(Hand(), nullptr);
    EXPECT_EQ(Hand()->transform().ChildCount(), 0u) << "nothing is held before there is a target";

    LoadWithEnemy({"skills/Dynamite_0"});
    auto* relay = player->eventHandler.Get();
    EXPECT_EQ(relay->OnExecuteSkillAction.Count(), 0u);
    Enemy* enemy = WaitForEnemyInReach();
    ASSERT_NE(enemy, nullptr);
    const float health = enemy->CurrentHealth();
    player->CollectItemAction(dynamite);
    bool held = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Engine::GameObject* o : pool->GetAllPooledObjects(Engine::TemplateRef("skills/Dynamite_0")))
                held = held || (o->ActiveSelf() && InHand(*o));
            return player->ItemExecutionTask().IsDone();
        },
        5.0));
    RunSeconds(2.0);
    EXPECT_TRUE(held);
    EXPECT_FLOAT_EQ(health - enemy->CurrentHealth(), 4.f);
    EXPECT_EQ(ActiveCount("skills/Dynamite_0"), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

// The second of two identical throws asks for the clip while the first one's is still fading out
// of the slot; it waits for it, so its own release fires and both knives fly.
TEST_F(Skills, TwoIdenticalThrowsInARowBothRelease) {
    LoadWithEnemy({"skills/Knife_0"});
    Enemy* enemy = WaitForEnemyInReach();
    ASSERT_NE(enemy, nullptr);
    const float health = enemy->CurrentHealth();
    Gameplay::SO::ItemAction* knife = Record("Action_Knife_0");
    player->CollectItemAction(knife);
    player->CollectItemAction(knife);
    std::set<Engine::GameObject*> released;
    std::set<Engine::GameObject*> seen;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Engine::GameObject* o : pool->GetAllPooledObjects(Engine::TemplateRef("skills/Knife_0"))) {
                if (!o->ActiveSelf()) continue;
                if (InHand(*o)) seen.insert(o);
                else if (seen.count(o)) released.insert(o);
            }
            return player->ItemExecutionTask().IsDone() && ActiveCount("skills/Knife_0") == 0;
        },
        8.0));
    EXPECT_EQ(released.size(), 2u);
    EXPECT_FLOAT_EQ(health - enemy->CurrentHealth(), 6.f);
    EXPECT_EQ(player->eventHandler->OnExecuteSkillAction.Count(), 0u);
}

// A pooled octopus taken again: the 4 s timer of its first use must not end the second one,
// which keeps its own 4 s.
TEST_F(Skills, TheOctopusTimerOfAnEarlierUseDoesNotEndALaterOne) {
    Load();
    pool->AddPoolItem({Engine::TemplateRef("skills/OctopusLightning"), 2, false});
    Engine::GameObject* octopus = pool->GetPooledObject(pool->objectToIndex.at("skills/OctopusLightning"));
    ASSERT_NE(octopus, nullptr);
    ASSERT_NE(octopus->GetComponent<Gameplay::Behaviours::OctopusLightning>(), nullptr);
    const double start = Now();
    octopus->SetActive(true);
    RunSeconds(1.0);
    octopus->SetActive(false);
    RunSeconds(1.0);
    octopus->SetActive(true);
    RunUntil([&] { return !octopus->ActiveSelf(); }, 6.0);
    EXPECT_NEAR(Now() - start, 6.0, 0.05) << "gone 4 s after its second activation, not 4 s after its first";
}

// All instances of a category that may not grow are out: the run ends with a warning, lets go
// of the relay, leaves the attack running, and the next action runs.
TEST_F(Skills, APoolThatYieldsNoInstanceEndsTheRunWithAWarning) {
    LoadWithEnemy({"skills/Dynamite_0", "skills/Lightning_0"}, 1, false);
    Enemy* enemy = WaitForEnemyInReach();
    ASSERT_NE(enemy, nullptr);
    for (Engine::GameObject* o : pool->GetAllPooledObjects(Engine::TemplateRef("skills/Dynamite_0")))
        o->SetActive(true);
    const float health = enemy->CurrentHealth();
    player->CollectItemAction(Record("Action_Dynamite_0"));
    player->CollectItemAction(Record("Action_Lightning_0"));
    EXPECT_TRUE(player->IsAttacking());
    EXPECT_EQ(player->eventHandler->OnExecuteSkillAction.Count(), 0u);
    RunUntil([&] { return player->ItemExecutionTask().IsDone(); }, 3.0);
    EXPECT_TRUE(player->ItemExecutionTask().IsSucceeded());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "the pool gave no instance of \"skills/Dynamite_0\""));
    EXPECT_FLOAT_EQ(health - enemy->CurrentHealth(), 4.f) << "only the lightning hit";
    EXPECT_EQ(Hand()->transform().ChildCount(), 0u);
}

// Values a run would divide by or could not play are refused when the content loads, naming the
// record and the field.
TEST(SkillRecords, AuthoredValuesARunCannotUseAreRefusedAtLoad) {
    namespace Skills = Gameplay::SO::ItemActions::SkillActions;
    auto refused = [](const Gameplay::SO::ItemAction& action) -> std::string {
        try {
            action.CheckContent(Gameplay::SO::RecordCheck(action));
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    Skills::DynamiteAction dynamite;
    dynamite.SetId("Broken");
    dynamite.animationClip = "Player_Throw";
    dynamite.dynamitePrefab = Engine::TemplateRef("skills/Dynamite_0");
    EXPECT_EQ(refused(dynamite), "");
    dynamite.speed = 0.f;
    EXPECT_NE(refused(dynamite).find("'Broken', field 'speed'"), std::string::npos) << refused(dynamite);
    Skills::ThrowObjectAction knife;
    knife.SetId("NoClip");
    knife.objectPrefab = Engine::TemplateRef("skills/Knife_0");
    EXPECT_NE(refused(knife).find("field 'animationClip'"), std::string::npos) << refused(knife);
    Skills::JumpProjectileAction frog;
    frog.SetId("Backwards");
    frog.prefab = Engine::TemplateRef("skills/Frog_0");
    frog.jumpDuration = -1.f;
    EXPECT_NE(refused(frog).find("field 'jumpDuration'"), std::string::npos) << refused(frog);
}
