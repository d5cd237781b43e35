/*
 * Plays the hero through real fights: attack rhythm and targeting, damage and its floating
 * numbers, death and the lost level, scrolling, and what skills ask of the player. Tests steer
 * through the fixture's runtime stats, wave lists and message bus, and read back health, outcome
 * counters and scene objects. State that a call sets directly is checked at once, while texts,
 * clips and blends are read after a short run of frames. An attack range of zero keeps the hero
 * from fighting where that would disturb the result.
 */
#include "FightFixture.h"

#include <algorithm>
#include <cmath>

#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/Character/PlayerStatsCanvas.h"
#include "Scripts/Utils/CultureInfo.h"
#include "nav/NavAgent.h"
#include "tasks/Awaitables.h"

using namespace FightTest;

namespace {

// When each enemy lost health, sampled every frame.
struct HitLog {
    // In order of time, one entry per enemy and frame, however large the loss was.
    std::vector<std::pair<Enemy*, double>> hits;
    // Health at the previous sample. Enemies that leave the active list keep their entry.
    std::vector<std::pair<Enemy*, float>> last;
    // The first sight of an enemy only sets its baseline. After that a drop, say from 3 to 2, is
    // logged with the current time, and the baseline follows the health in both directions, so a
    // refilled enemy is not taken for a hit.
    void Sample(const std::vector<Enemy*>& enemies, double now) {
        for (Enemy* e : enemies) {
            auto it = std::find_if(last.begin(), last.end(), [e](auto& p) { return p.first == e; });
            if (it == last.end()) {
                last.push_back({e, e->CurrentHealth()});
                continue;
            }
            if (e->CurrentHealth() < it->second) hits.push_back({e, now});
            it->second = e->CurrentHealth();
        }
    }
};

}  // namespace

TEST_F(Fight, PlayerAttacksOncePerAttackTimeAndRetargetsWhenItsTargetDies) {
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 2, 0.f}})});
    HitLog log;
    // Negative means that no enemy has come within reach yet.
    double firstInRange = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            auto enemies = ActiveEnemies();
            // 3.4 is the hero's start-up range; only the first frame with an enemy inside it is
            // kept.
            for (Enemy* e : enemies)
                if (firstInRange < 0 && std::fabs(e->transform().Position().x - kPlayerX) <= 3.4f) firstInRange = Now();
            log.Sample(enemies, Now());
            return log.hits.size() >= 5;
        },
        20.0));
    ASSERT_GE(firstInRange, 0.0);
    EXPECT_GE(log.hits.front().second, firstInRange) << "no attack before an enemy is within reach";

    Enemy* first = log.hits.front().first;
    // With a base health of 3, hits 0 to 2 belong to the first enemy and hit 3 must already be on
    // another.
    const size_t hitsToKill = static_cast<size_t>(first->baseHealth);  // 1 damage a hit
    // Makes sure the hit after the kill exists before it is indexed; with five hits logged that
    // allows a base health of up to 4.
    ASSERT_GE(log.hits.size(), hitsToKill + 1);
    for (size_t i = 1; i < hitsToKill; ++i) {
        EXPECT_EQ(log.hits[i].first, first) << "the living target stays the target";
        EXPECT_NEAR(log.hits[i].second - log.hits[i - 1].second, 0.5, 1.5 / 60.0) << "one hit per attack time";
    }
    EXPECT_TRUE(first->IsDeath());
    EXPECT_NE(log.hits[hitsToKill].first, first) << "the next pass picks the next enemy in reach";
    // Only an upper bound with two frames of slack: changing targets must not cost an extra attack
    // period.
    EXPECT_LE(log.hits[hitsToKill].second - log.hits[hitsToKill - 1].second, 0.5 + 2.0 / 60.0);
}

TEST_F(Fight, ALivingTargetIsKeptWhereverItGoesAndADeadOneIsReplaced) {
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 2, 0.f}})});
    ASSERT_TRUE(RunUntil([&] { return player->TargetEnemy() != nullptr; }, 10.0));
    Enemy* target = player->TargetEnemy();
    const float before = target->CurrentHealth();
    // Out of reach, while the other enemy walks in.
    target->gameObject().GetComponent<Engine::NavAgent>()->Warp({kPlayerX + 12.f, kGroundY, 0.f});
    // The target now stands 12 units away, far beyond the range of 3.4, and one second leaves room
    // for two attacks.
    RunSeconds(1.0);
    EXPECT_EQ(player->TargetEnemy(), target);
    EXPECT_LT(target->CurrentHealth(), before) << "the sword still reaches it";

    target->GetDamage(100.f, {});
    ASSERT_TRUE(target->IsDeath());
    EXPECT_EQ(player->TargetEnemy(), target) << "replaced at the next attack pass, not before";
    // One attack time of 0.5 s plus a margin, so at least one attack pass has run since the death.
    RunSeconds(0.55);
    ASSERT_NE(player->TargetEnemy(), nullptr);
    EXPECT_NE(player->TargetEnemy(), target);
}

TEST_F(Fight, AHitShowsItsDamageAndTheArmourItWouldHaveAbsorbedInTheInvariantCulture) {
    // A culture with a decimal comma is made current, so a text that followed it would read
    // \"-2,5\" and fail.
    Utils::CultureInfo comma;
    comma.name = "de";
    comma.decimalSeparator = ",";
    Utils::CultureInfo::SetCurrent(comma);
    world.runtime.AttackRange = 0.f;  // the player keeps still
    Load();
    // Health carries over from case to case: 50, 40, 37.5, 34.5, 24.5. The green-lit amount is
    // damage times armour percent, so 40 armour against 10 damage gives +4.0. That text always has
    // one decimal here, while the damage text drops a zero one.
    struct Case {
        float armor, damage;
        std::vector<std::string> texts;
        float healthAfter;
    } cases[] = {
        {40.f, 10.f, {"+4.0", "-10"}, 40.f},
        {0.f, 2.5f, {"-2.5"}, 37.5f},
        {100.f, 3.f, {"+3.0", "-3"}, 34.5f},
        {0.5f, 10.f, {"-10"}, 24.5f},  // 0.05 absorbed shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "armour " << c.armor << " damage " << c.damage);
        world.runtime.Armor = c.armor;
        player->GetDamage(c.damage, {});
        RunSeconds(0.1);
        std::vector<std::string> shown = FloatingTexts(), expected = c.texts;
        // Both lists are sorted because the order in which the scene returns the texts does not
        // matter.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, c.healthAfter) << "armour never lowers the loss";
        // Long enough for the texts to end, so the next case sees only its own.
        RunSeconds(1.0);
        EXPECT_TRUE(FloatingTexts().empty()) << "each text hands itself back to the pool";
    }
    // The remaining 24.5 is displayed as 24, not 25.
    EXPECT_EQ(player->StatsCanvas()->currentHealthTxt->Text(), "24");
    // The current culture is static and would otherwise carry over into later tests.
    Utils::CultureInfo::SetCurrent(Utils::CultureInfo::Invariant());
}

TEST_F(Fight, ADamageOfZeroFlashesWithoutAText) {
    world.runtime.AttackRange = 0.f;
    Load();
    player->GetDamage(0.f, {});
    EXPECT_TRUE(player->GetShineEffect()->IsShining());
    RunSeconds(0.1);
    EXPECT_TRUE(FloatingTexts().empty());
    // 0.3 s after the hit the flash is over, although no damage was done.
    RunSeconds(0.2);
    EXPECT_FALSE(player->GetShineEffect()->IsShining());
}

TEST_F(Fight, ThePlayersDeathPlaysItsClipThenLosesTheLevelOnBothChannels) {
    world.runtime.AttackRange = 0.f;
    Load();
    player->GetDamage(60.f, {});
    EXPECT_TRUE(player->IsDeath()) << "set by the killing hit itself";
    EXPECT_FALSE(player->IsAttacking());
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, -10.f) << "the stat keeps its own floor";
    EXPECT_EQ(player->StatsCanvas()->currentHealthTxt->Text(), "0") << "the text never shows less than 0";
    auto* animation = player->GetAnimationSystem();
    RunSeconds(0.05);
    ASSERT_NE(animation->OneShotClip(), nullptr);
    EXPECT_EQ(animation->OneShotClip()->Name(), "Player_Death");

    player->GetDamage(5.f, {});
    RunSeconds(0.05);
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, -10.f) << "a hit after death changes nothing";

    player->StartBasicAttack();
    EXPECT_FALSE(player->IsAttacking()) << "a dead player does not start attacking again";

    // Fade-in (0.17 s for the 1.2 s clip and its 0.5 s offset), then the clip's length.
    RunSeconds(1.2);
    // 0.05 + 0.05 + 1.2 = 1.30 s have passed since the killing hit, and the loss is due at 0.17 +
    // 1.2 = 1.37 s.
    EXPECT_EQ(world.lossesHeard, 0);
    ASSERT_TRUE(RunUntil([&] { return world.lossesHeard > 0; }, 0.5));
    // The async channel must hear of the loss before the plain one.
    EXPECT_EQ(world.outcomeOrder, (std::vector<std::string>{"lost (async)", "lost"}));
    // Two more seconds would reveal a second loss message or a hero that gets up again.
    RunSeconds(2.0);
    EXPECT_EQ(animation->OneShotClip()->Name(), "Player_Death") << "the death pose is held";
    EXPECT_EQ(world.lossesHeard, 1);
}

TEST_F(Fight, ALevelWonFirstIsNotLostAfterwards) {
    world.runtime.AttackRange = 0.f;
    Load();
    world.bus->Broker<Gameplay::Messages::GameWinMessage>().Publish({});
    player->GetDamage(60.f, {});
    // Well past the 1.37 s after which this death would otherwise have lost the level.
    RunSeconds(3.0);
    EXPECT_TRUE(player->IsDeath());
    EXPECT_EQ(world.lossesHeard + world.asyncLossesHeard, 0);
}

TEST_F(Fight, TheScrollStopsTheAttackAndWalksThenTheAttackResumes) {
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}})});
    auto& movement = world.bus->Broker<Gameplay::Messages::MovementMessage>();
    movement.Publish(Gameplay::Messages::MovementMessage(true));
    // The message is handled inside Publish, so no frame has to pass before this check.
    EXPECT_FALSE(player->IsAttacking());
    // Gives the blend time to reach full weight; index 1 is the walk and index 0 the idle pose.
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(player->GetAnimationSystem()->LocomotionWeight(1), 1.f);
    EXPECT_FALSE(player->weapon->model->ActiveSelf()) << "the weapon is put away";
    movement.Publish(Gameplay::Messages::MovementMessage(false));
    EXPECT_TRUE(player->IsAttacking());
    EXPECT_TRUE(player->weapon->model->ActiveSelf());
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(player->GetAnimationSystem()->LocomotionWeight(0), 1.f);
}

TEST_F(Fight, SkillsGetATargetPointOrTheNoTargetValueAndTankSlotsInOrder) {
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_1, 1, 0.f}})});
    EXPECT_EQ(player->SkillTargetPosition(), Player::NoTarget);
    ASSERT_TRUE(RunUntil([&] { return player->TargetEnemy() != nullptr; }, 10.0));
    Enemy* target = player->TargetEnemy();
    // Two calls with no frame between them, so the enemy cannot have moved and only the height may
    // differ.
    const Engine::Vector3 a = player->SkillTargetPosition(), b = player->SkillTargetPosition();
    for (Engine::Vector3 p : {a, b}) {
        EXPECT_FLOAT_EQ(p.x, target->transform().Position().x);
        EXPECT_GE(p.y - target->transform().Position().y, 0.3f);
        EXPECT_LE(p.y - target->transform().Position().y, 0.8f);
    }
    EXPECT_NE(a.y, b.y) << "a fresh height each call";
    target->GetDamage(100.f, {});
    // The player still holds the dead enemy as its target until the next attack pass, so the death
    // has to be checked here as well.
    EXPECT_EQ(player->SkillTargetPosition(), Player::NoTarget) << "a dead target counts as none";

    std::vector<Gameplay::Character::SkillPlacementInfo*> taken;
    while (auto* slot = player->GetTankPlacementInfo()) {
        // Asking for a slot does not reserve it. The caller marks it full, and without that the
        // loop would get the same slot for ever.
        slot->isFull = true;
        taken.push_back(slot);
    }
    ASSERT_EQ(taken.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(taken[i], &player->tankPlacementPoints[i]);
    // Freeing the middle slot while the others stay full shows that the search goes by the flag
    // and not by a running index.
    taken[1]->isFull = false;
    EXPECT_EQ(player->GetTankPlacementInfo(), taken[1]);
}

// Numbers rise from above the hero's stat texts, never over them, and several close together fan
// out instead of stacking; after a pause the next one starts at the centre again.
TEST_F(Fight, FloatingNumbersStartAboveTheStatTextsAndFanOut) {
    world.runtime.AttackRange = 0.f;
    world.runtime.Armor = 0.f;
    Load();
    auto positions = [&] {
        std::vector<Engine::Vector3> out;
        for (auto* t : app.Scenes().ActiveScene().FindComponents<FloatingTextBehaviour>(false))
            out.push_back(t->transform().Position());
        // Sorted from left to right, so the positions can be checked without knowing the order of
        // creation.
        std::sort(out.begin(), out.end(), [](auto a, auto b) { return a.x < b.x; });
        return out;
    };
    float statsTop = -1e9f;
    for (auto* text : player->gameObject().GetComponentsInChildren<Engine::TextRenderer>(true))
        statsTop = std::max(statsTop, text->transform().Position().y + text->fontSize * 0.5f);
    // Three hits with no frame between them count as close together and take fan places 0, 1 and
    // 2.
    for (int i = 0; i < 3; ++i) player->GetDamage(1.f, {});
    RunSeconds(0.02);
    auto at = positions();
    ASSERT_EQ(at.size(), 3u);
    const float x = player->transform().Position().x;
    // From left to right these are the third number, the first and the second: place 2 lies left
    // of the centre, place 0 on it and place 1 to the right.
    EXPECT_NEAR(at[0].x, x + Gameplay::Character::Character::FanOffset(2), 1e-4f);
    EXPECT_NEAR(at[1].x, x, 1e-4f);
    EXPECT_NEAR(at[2].x, x + Gameplay::Character::Character::FanOffset(1), 1e-4f);
    // Half of the 0.45 text height, 0.225, is taken off the centre to get the lower edge.
    for (auto p : at) EXPECT_GT(p.y - 0.45f * 0.5f, statsTop) << "the number's lower edge clears the stat texts";
    EXPECT_GT(Gameplay::Character::Character::FanOffset(1), 0.3f);
    EXPECT_LT(Gameplay::Character::Character::FanOffset(2), -0.3f);

    // Outlasts the fan's reset time, and the extra second lets the earlier numbers disappear so
    // that only the new one is found.
    RunSeconds(Gameplay::Character::Character::kFanResetSeconds + 1.0);
    ASSERT_TRUE(FloatingTexts().empty());
    player->GetDamage(1.f, {});
    RunSeconds(0.02);
    ASSERT_EQ(positions().size(), 1u);
    EXPECT_NEAR(positions()[0].x, x, 1e-4f);
}
