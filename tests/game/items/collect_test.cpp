/*
 * Checks what follows when an item meets the player: the stat change, the timing of flight and
 * action queue, the effects and health bar, and the state in which a pooled item returns. The
 * tests put the player at the origin and spawn items from the pool, then let an item fall into the
 * trigger, call the player's trigger handler, or run an action directly. Results are read from the
 * shared runtime object, the player's queue and the item itself. LoadWithPlayer has to come first,
 * since it sets the player pointer and the starting stats.
 */
#include "ItemsFixture.h"

#include <cmath>

#include "Scripts/GamePlay/Character/EffectHelper.h"
#include "Scripts/GamePlay/Character/HealthBarController.h"
#include "Scripts/GamePlay/Character/Player.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/ArmorAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/CritChanceAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/DamageAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/HealthAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/MaxHealthAction.h"
#include "physics/FixedJoint2D.h"
#include "render/ParticleSystem.h"
#include "render/ShapeRenderer.h"

using namespace ItemsTest;
using Gameplay::Behaviours::Item;
using Gameplay::Behaviours::MergableItem;
using Gameplay::Character::Player;
using Engine::Vector3;

namespace {

// The level with its player (made from its template by the level's scope) standing at the
// origin, its trigger just above the floor.
class Collect : public ItemsFixture {
protected:
    // playerAt is set before LoadLevel because the position is read while the level's scope
    // registers. The stats go into the fixture's own runtime object, and the last assertion checks
    // that the player holds that very object; otherwise the tests would watch numbers the player
    // does not touch.
    void LoadWithPlayer() {
        playerAt = {0.f, 0.f, 0.f};
        LoadLevel();
        if (HasFatalFailure()) return;
        runtime.Damage = 3.f;
        runtime.Armor = 1.f;
        runtime.Health = runtime.MaxHealth = runtime.CurrentHealth = 50.f;
        runtime.AttackTime = 0.5f;
        runtime.AttackRange = 3.4f;
        player = scene->FindComponent<Player>();
        ASSERT_NE(player, nullptr);
        app.RunFrames(2);
        ASSERT_EQ(player->RuntimeData(), &runtime);
    }
    Engine::Scene& Level() { return app.Scenes().ActiveScene(); }

    Player* player = nullptr;
};

// An empty handle reads as not playing instead of being dereferenced.
bool Playing(const Engine::Handle<Engine::ParticleSystem>& effect) {
    return effect.Get() && effect.Get()->IsPlaying();
}

}  // namespace

TEST_F(Collect, AnItemThatReachesThePlayerIsGone0Point5SecondsAfterTheTouchAndRunsItsAction) {
    LoadWithPlayer();
    Item* item = Spawn<Item>("items/Attack_0", {0.f, 3.f, 0.f});
    double touchedAt = -1.0;
    // The touch happens inside a physics step, so a hook in the contacts phase takes its time. The
    // disabled collider is the sign of it, and the test on touchedAt keeps the first time seen.
    Engine::Subscription hook = app.AddHook(Engine::FramePhase::PhysicsContacts, [&] {
        if (touchedAt < 0.0 && !item->Collider()->Enabled()) touchedAt = app.Time().time;
    }, 1000);
    ASSERT_TRUE(RunUntil([&] { return touchedAt >= 0.0; }, 3.0)) << "the item falls into the player's trigger";
    EXPECT_EQ(item->Body()->BodyType(), Engine::RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(item->Body()->Velocity().y, 0.f);
    EXPECT_FLOAT_EQ(runtime.Damage, 4.f) << "its damage action ran at once";
    app.Step();
    EXPECT_TRUE(item->gameObject().ActiveSelf()) << "still punching";

    ASSERT_TRUE(RunUntil([&] { return !item->gameObject().ActiveSelf(); }, 2.0));
    const double gone = app.Time().time - touchedAt;
    // If the frame of the touch uses up 1/60 s of the half second, the item can be gone after
    // about 0.4833 s, so that is the lower limit. The upper one leaves three frames beyond 0.5 s.
    EXPECT_GE(gone, 0.5 - 1.0 / 60.0 - 1e-6) << "the frame of the touch counts";
    EXPECT_LE(gone, 0.55);
    hook.Dispose();
    EXPECT_NEAR(item->transform().Position().y, player->transform().Position().y + 0.2f, 0.02f)
        << "it flew to just above where the player stood";
    EXPECT_EQ(item->transform().LocalScale(), (Vector3{1.f, 1.f, 1.f})) << "whole again for its next use";
    // The touch made the body Kinematic. It must be Dynamic again once the item is inactive, or
    // the next user of the instance would get an item that does not fall.
    EXPECT_EQ(item->Body()->BodyType(), Engine::RigidbodyType2D::Dynamic);
    EXPECT_EQ(player->QueuedActionCount(), 0u);
}

TEST_F(Collect, NStatPickupsRunOneAtATimeAndTakeAboutNTimesTheActionDuration) {
    LoadWithPlayer();
    constexpr int kPickups = 5;
    std::vector<Item*> items;
    for (int i = 0; i < kPickups; ++i) {
        Item* item = Spawn<Item>("items/Attack_0", {-8.f + 2.f * static_cast<float>(i), 6.f, 0.f});
        // Without gravity the items hover at x -8, -6, -4, -2 and 0, so the one above the player
        // cannot drop into its trigger by itself.
        item->Body()->SetGravityScale(0.f);
        items.push_back(item);
    }
    const float duration = dynamic_cast<Gameplay::SO::DamageAction*>(items[0]->CollectedItemAction())->actionDuration;
    ASSERT_FLOAT_EQ(duration, 0.1f);

    // All of them reach the trigger in one physics step.
    {
        Engine::Application::OwnerScope owner(app, &Level());
        for (Item* item : items) player->OnTriggerEnter2D(*item->Collider());
    }
    const double start = app.Time().time;
    EXPECT_FLOAT_EQ(runtime.Damage, 4.f) << "the first runs, the others wait";
    EXPECT_EQ(player->QueuedActionCount(), static_cast<size_t>(kPickups - 1));

    std::vector<double> raisedAt;
    float last = runtime.Damage;
    // RunUntil calls the condition before each frame, so it doubles as a sampler that notes the
    // time of each rise in damage. Two actions applied in the same frame would show as a rise of 2
    // and fail.
    ASSERT_TRUE(RunUntil([&] {
        if (runtime.Damage != last) {
            EXPECT_FLOAT_EQ(runtime.Damage, last + 1.f) << "one action at a time";
            last = runtime.Damage;
            raisedAt.push_back(app.Time().time - start);
        }
        return player->ItemExecutionTask().IsDone();
    }, 3.0));
    const double total = app.Time().time - start;
    EXPECT_FLOAT_EQ(runtime.Damage, 3.f + kPickups);
    // Five actions of 0.1 s need at least 0.5 s. Each may end up to one frame late, so the upper
    // limit is 0.5 + 5/60, about 0.583 s.
    EXPECT_GE(total, kPickups * duration - 1e-6);
    EXPECT_LE(total, kPickups * duration + kPickups / 60.0 + 1e-6);
    ASSERT_EQ(raisedAt.size(), static_cast<size_t>(kPickups - 1));
    // The first rise came before sampling began, so index 0 is the second pickup, due between 0.1
    // and about 0.117 s. Lateness adds up along the queue: the fifth pickup, index 3, is due
    // between 0.4 and about 0.467 s.
    for (size_t i = 0; i < raisedAt.size(); ++i) {
        EXPECT_GE(raisedAt[i], (static_cast<double>(i) + 1.0) * duration - 1e-6) << "pickup " << i + 2;
        EXPECT_LE(raisedAt[i], (static_cast<double>(i) + 1.0) * (duration + 1.0 / 60.0) + 1e-6) << "pickup " << i + 2;
    }
}

TEST_F(Collect, EachStatActionChangesItsStatRaisesItsEventAndPlaysItsEffect) {
    enum Effect { None, ArmorUp, DamageUp, Heal };
    // After the record, the starting health and the optional heal amount, the columns hold the
    // values expected once the action has run. Each row starts from damage 3, armor 1, crit 0 and
    // max health 50.
    struct Case {
        const char* record;
        float startHealth;
        float negativeAmount;  // for a hand-made negative heal (0: the record as authored)
        float armor, crit, damage, health, maxHealth;
        const char* event;
        Effect effect;
        float fill;  // the bar's fill afterwards (-1: not touched)
    };
    // Health_10 takes 30 to 40, a fill of 40/50 = 0.8. Health_60 would reach 90 but is held at the
    // maximum of 50. The negative row starts at 20 with an amount of -100 and expects -10, not
    // -80, with an empty bar. MaxHealth_20 lifts the limit to 70 and leaves the current 30 alone.
    const Case cases[] = {
        {"Action_Armor_1", 50, 0, 2, 0, 3, 50, 50, "armor", ArmorUp, -1},
        {"Action_CritChance_5", 50, 0, 1, 0.05f, 3, 50, 50, "crit", None, -1},
        {"Action_Damage_2", 50, 0, 1, 0, 5, 50, 50, "armor", DamageUp, -1},
        {"Action_Health_10", 30, 0, 1, 0, 3, 40, 50, "health", Heal, 0.8f},
        {"Action_Health_60", 30, 0, 1, 0, 3, 50, 50, "health", Heal, 1.f},
        {"Action_Health_10", 20, -100, 1, 0, 3, -10, 50, "health", Heal, 0.f},
        {"Action_MaxHealth_20", 30, 0, 1, 0, 3, 30, 70, "maxHealth", Heal, -1},
    };
    LoadWithPlayer();
    auto& data = runtime;
    std::vector<std::string> heard;
    // The listeners share one list, so a single comparison shows that the row's event was raised
    // once and that none of the others was.
    data.OnArmorChanged.Add([&] { heard.push_back("armor"); }).Forget();
    data.OnCritChangeChanged.Add([&] { heard.push_back("crit"); }).Forget();
    data.OnDamageChanged.Add([&] { heard.push_back("damage"); }).Forget();
    data.OnHealthChanged.Add([&] { heard.push_back("health"); }).Forget();
    data.OnMaxHealthChanged.Add([&] { heard.push_back("maxHealth"); }).Forget();
    Gameplay::Character::EffectHelper* effects = player->GetEffectHelper();
    ASSERT_NE(effects, nullptr);
    Gameplay::Character::HealthBarController* bar = player->GetHealthBarController();
    ASSERT_NE(bar, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + (c.negativeAmount != 0.f ? " (negative)" : ""));
        // The rows share one runtime object and one player, so stats and effects are put back
        // first. Without this the armor of the first row would carry over, and a heal effect still
        // playing would count for the next row.
        data.Damage = 3.f;
        data.Armor = 1.f;
        data.CritChance = 0.f;
        data.MaxHealth = 50.f;
        data.CurrentHealth = c.startHealth;
        for (auto* effect : {&effects->armorUpEffect, &effects->damageUpEffect, &effects->healEffect})
            effect->Get()->Stop(true);
        // No row expects a fill of 0.5, so a change of the bar shows, and an untouched bar is
        // known by its width.
        bar->SetFill(0.5f);
        const float fillBefore = bar->barSprite->Size().x;
        heard.clear();

        auto record = Records().Get<Gameplay::SO::ItemAction>(c.record);
        // Declared before the task so that it outlives the run; the action pointer refers to it
        // without owning it.
        Gameplay::SO::HealthAction negative;
        Gameplay::SO::ItemAction* action = record.get();
        if (c.negativeAmount != 0.f) {
            negative.HealthAmount = c.negativeAmount;
            action = &negative;
        }
        Engine::Application::OwnerScope owner(app, &Level());
        // No frame runs between this call and the checks, so the action must apply its change
        // before it first waits.
        Engine::Task<> run = action->ExecuteAsync(data, *player, pool, {});
        EXPECT_FALSE(run.IsDone()) << "it holds the queue for its duration";
        EXPECT_FLOAT_EQ(data.Armor, c.armor);
        EXPECT_FLOAT_EQ(data.CritChance, c.crit);
        EXPECT_FLOAT_EQ(data.Damage, c.damage);
        EXPECT_FLOAT_EQ(data.CurrentHealth, c.health);
        EXPECT_FLOAT_EQ(data.MaxHealth, c.maxHealth);
        EXPECT_EQ(heard, std::vector<std::string>{c.event});
        EXPECT_EQ(Playing(effects->armorUpEffect), c.effect == ArmorUp);
        EXPECT_EQ(Playing(effects->damageUpEffect), c.effect == DamageUp);
        EXPECT_EQ(Playing(effects->healEffect), c.effect == Heal);
        // A negative fill means the bar must be untouched, a value below 0.98 is compared by
        // width, and a full bar is checked by its model being inactive.
        if (c.fill < 0.f) {
            EXPECT_FLOAT_EQ(bar->barSprite->Size().x, fillBefore) << "the bar keeps its fill";
        } else if (c.fill < 0.98f) {
            EXPECT_NEAR(bar->barSprite->Size().x, c.fill * bar->StartWidth(), 1e-4f);
        } else {
            EXPECT_FALSE(bar->barModel->ActiveSelf()) << "a full bar hides";
        }
        // Twelve frames let the task finish before the next row starts and before the objects it
        // uses go out of scope.
        RunSeconds(0.2);
        EXPECT_TRUE(run.IsSucceeded());
    }
}

TEST_F(Collect, TheSameRecordCollectedTwiceAppliesTwice) {
    LoadWithPlayer();
    Item* first = Spawn<Item>("items/Defense_0", {-3.f, 6.f, 0.f});
    Item* second = Spawn<Item>("items/Defense_0", {3.f, 6.f, 0.f});
    ASSERT_EQ(first->CollectedItemAction(), second->CollectedItemAction()) << "one shared record";
    {
        Engine::Application::OwnerScope owner(app, &Level());
        player->OnTriggerEnter2D(*first->Collider());
        player->OnTriggerEnter2D(*second->Collider());
    }
    RunSeconds(0.5);
    // The starting 1 plus 1 for each run. If the second were dropped as a duplicate of the same
    // record, this would be 2.
    EXPECT_FLOAT_EQ(runtime.Armor, 3.f);
}

TEST_F(Collect, ItemsWithoutAStatActionAreCollectedAndRunTheirSkillOrNothing) {
    LoadWithPlayer();
    Item* skill = Spawn<Item>("items/Pig_0", {-3.f, 6.f, 0.f});
    Item* empty = Spawn<Item>("items/Emty_0", {3.f, 6.f, 0.f});
    ASSERT_NE(skill->CollectedItemAction(), nullptr);
    EXPECT_EQ(empty->CollectedItemAction(), nullptr);
    {
        Engine::Application::OwnerScope owner(app, &Level());
        player->OnTriggerEnter2D(*skill->Collider());
        EXPECT_FALSE(player->ItemExecutionTask().IsDone()) << "the skill's run has begun";
        player->OnTriggerEnter2D(*empty->Collider());
    }
    // The skill is already running and the item without an action adds nothing, so nothing waits
    // although two items were taken.
    EXPECT_EQ(player->QueuedActionCount(), 0u);
    RunSeconds(0.6);
    EXPECT_FALSE(skill->gameObject().ActiveSelf());
    EXPECT_FALSE(empty->gameObject().ActiveSelf()) << "collected and animated all the same";
}

// Whatever state an instance was left in, the next user gets it loose, whole and ready.
TEST_F(Collect, AnInstanceBackFromThePoolComesBackClean) {
    LoadWithPlayer();
    // The pair stands 0.8 apart just above the floor, near enough to merge, which the first case
    // needs.
    MergableItem* item = Spawn("items/Health_0", {5.f, 0.4f, 0.f});
    MergableItem* other = Spawn("items/Health_0", {5.8f, 0.4f, 0.f});
    app.RunFrames(1);

    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    Engine::GameObject* bone = Level().CreateObject("Bone");
    bone->transform().SetPosition({5.f, 3.f, 0.f});
    auto& boneBody = bone->AddComponent<Engine::Rigidbody2D>(Engine::RigidbodyType2D::Kinematic);
    // Each lambda must leave the item inactive by its own route. They run later, in this order, on
    // the same two instances.
    const Case cases[] = {
        {"merged", [&] {
             ASSERT_TRUE(RunUntil([&] { return !item->gameObject().ActiveSelf(); }, 2.0));
         }},
        {"held by a bone, then deactivated", [&] {
             auto* joint = item->gameObject().GetComponent<Engine::FixedJoint2D>();
             if (!joint) joint = &item->gameObject().AddComponent<Engine::FixedJoint2D>();
             joint->SetConnectedBody(&boneBody);
             joint->SetEnabled(true);
             item->SetIsCollected(true);
             // Two frames let the joint be created, so the case covers a live joint and not just
             // an enabled flag.
             app.RunFrames(2);
             ASSERT_TRUE(joint->IsCreated());
             item->gameObject().SetActive(false);
         }},
        {"collected", [&] {
             item->OnCollectedByPlayer(player->transform().Position());
             ASSERT_TRUE(RunUntil([&] { return !item->gameObject().ActiveSelf(); }, 2.0));
         }},
        {"mid-approach", [&] {
             Engine::Application::OwnerScope owner(app, &Level());
             item->MergingStart(other, {0.f, 0.f}).Forget();
             item->Body()->SetBodyType(Engine::RigidbodyType2D::Kinematic);
             app.RunFrames(1);
             item->gameObject().SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!item->gameObject().ActiveSelf()) {
            item->transform().SetPosition({5.f, 0.4f, 0.f});
            item->gameObject().SetActive(true);
        }
        other->transform().SetPosition({5.8f, 0.4f, 0.f});
        other->gameObject().SetActive(true);
        app.RunFrames(1);
        c.leave();
        // A failed ASSERT inside leave() only ends that lambda, so this one is needed to stop the
        // test itself.
        ASSERT_FALSE(item->gameObject().ActiveSelf());
        // Half a second for anything the case left running to act on the inactive item before it
        // is used again.
        app.RunFrames(30);

        // Far from the other item and off the floor, so that no touches and a free fall can be
        // expected.
        item->transform().SetPosition({-5.f, 3.f, 0.f});
        item->gameObject().SetActive(true);
        EXPECT_FALSE(item->IsMerging());
        EXPECT_FALSE(item->IsCollected());
        if (auto* joint = item->gameObject().GetComponent<Engine::FixedJoint2D>()) {
            EXPECT_FALSE(joint->Enabled());
        }
        EXPECT_TRUE(item->Collider()->Enabled());
        EXPECT_EQ(item->Body()->BodyType(), Engine::RigidbodyType2D::Dynamic);
        EXPECT_EQ(item->Body()->Constraints(), Engine::RigidbodyConstraints2D::None);
        EXPECT_EQ(item->Body()->CollisionDetection(), Engine::CollisionDetectionMode2D::Continuous);
        EXPECT_EQ(item->TouchingCount(), 0u);
        EXPECT_EQ(item->transform().LocalScale(), (Vector3{1.f, 1.f, 1.f}));
        app.RunFrames(30);
        EXPECT_LT(item->transform().Position().y, 2.5f) << "it falls like a loose item";
        item->gameObject().SetActive(false);
        other->gameObject().SetActive(false);
        // The merge leaves a Health_1 behind, which is switched off so that it cannot disturb the
        // next case.
        for (Engine::GameObject* result : Active("items/Health_1")) result->SetActive(false);
    }
}
