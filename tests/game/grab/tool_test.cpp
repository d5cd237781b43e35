#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Controllers/BackgroundController.h"
#include "Scripts/GamePlay/Controllers/Collectors/Claw.h"
#include "Scripts/GamePlay/Controllers/Collectors/Tentacle.h"
#include "game/grab/GrabFixture.h"
#include "physics/Rigidbody2D.h"

using Gameplay::Controllers::ClawType;

namespace {
bool Has(const std::vector<std::string>& steps, const std::string& step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}
}  // namespace

// The start-up parks the claw, applies its size while hidden and brings it back; a lift before it
// has ended is refused and locks nothing.
TEST_F(GrabFixture, TheStartUpBringsTheClawInAndRefusesLiftsUntilItHasEnded) {
    OpenTrace();
    BootWithViews();
    ASSERT_TRUE(claws->IsCatching());
    auto* carriage = claws->clawData.horizontalMovementData.horizontalRb.Get();
    const float working = claws->clawData.StartPosition->transform().Position().y;
    Down(270.f);
    Up(270.f);
    EXPECT_FALSE(input->IsLock());
    bool wentUp = false;
    ASSERT_TRUE(RunUntil([&] {
        wentUp = wentUp || carriage->Position().y > working + 2.9f;
        return claws->CurrentClaw() != nullptr;
    }, 600));
    EXPECT_TRUE(wentUp);
    EXPECT_FALSE(claws->IsCatching());
    EXPECT_EQ(claws->CurrentClaw(), claws->GetClaw());
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Claw);
    EXPECT_NEAR(carriage->Position().y, working, 1e-3f);
    EXPECT_EQ(views.calls, std::vector<std::string>{"swipe show"});
    const auto steps = CatchSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "refused");
    EXPECT_FALSE(Has(steps, "start"));
}

// One catch cycle in order, with the input locked from the lift to the end and a second lift in
// between refused; the cooldown counts down on the physics step.
TEST_F(GrabFixture, ACatchCycleRunsItsStepsInOrderWithTheInputLockedThroughout) {
    OpenTrace();
    BootWithViews();
    ASSERT_TRUE(WaitReady());
    Runtime().CoolDown = 2.5f;
    views.calls.clear();
    LiftAt(1.0f);
    ASSERT_TRUE(claws->IsCatching());
    EXPECT_FALSE(hole->IsOpen());
    bool lockedThroughout = true;
    bool liftedAgain = false;
    const bool ended = RunUntil([&] {
        if (claws->IsCatching()) lockedThroughout = lockedThroughout && input->IsLock();
        if (!liftedAgain && app.Time().time > 6.0) {
            Down(300.f);
            Up(300.f);
            liftedAgain = true;
        }
        return !claws->IsCatching();
    }, 60 * 30);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(lockedThroughout);
    EXPECT_FALSE(input->IsLock());
    EXPECT_EQ(claws->CatchesDone(), 1);

    std::vector<std::string> steps = CatchSteps();
    steps.erase(std::remove(steps.begin(), steps.end(), "upgrade"), steps.end());
    const std::vector<std::string> expected = {"ready", "start", "descend", "close", "lift", "carry",
                                               "open",  "hole",  "park",    "cooldown", "down", "end"};
    EXPECT_EQ(steps, expected);
    int acceptedEnds = 0;
    for (auto& e : TraceEvents("touch"))
        if (e["type"] == "end" && e["accepted"].get<bool>()) ++acceptedEnds;
    EXPECT_EQ(acceptedEnds, 1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"swipe hide", "cooldown show", "cooldown hide", "swipe show"}));

    // "2.5" when shown and again at the first step 0.1 s later; "0.0" last while it runs, then "0".
    ASSERT_GE(views.times.size(), 4u);
    EXPECT_EQ(views.times[0], "2.5");
    EXPECT_EQ(views.times[1], "2.5");
    EXPECT_EQ(views.times[views.times.size() - 2], "0.0");
    EXPECT_EQ(views.times.back(), "0");
    EXPECT_NEAR(static_cast<double>(views.times.size() - 2), 2.5 / 0.02, 2.0);
    EXPECT_FLOAT_EQ(views.progress.front(), 100.f);
    EXPECT_FLOAT_EQ(views.progress.back(), 0.f);
    EXPECT_TRUE(std::is_sorted(views.progress.rbegin(), views.progress.rend()));
}

// A cooldown of 0 shows finished at once; a motion that never arrives is given up with a warning,
// so the cycle still ends and the next lift works.
TEST_F(GrabFixture, AStalledMotionOrANoughtCooldownNeverHoldsTheInput) {
    BootWithViews();
    ASSERT_TRUE(WaitReady());
    Runtime().CoolDown = 0.f;
    claws->clawData.verticalMovementData.stopvelocity = -1.f;  // the descent never "stops"
    LiftAt(2.f);
    ASSERT_TRUE(RunUntil([&] { return claws->CatchesDone() == 1; }, 60 * 60));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "descent did not finish"));
    EXPECT_FALSE(input->IsLock());
    for (float p : views.progress) EXPECT_FALSE(std::isnan(p));
    EXPECT_FLOAT_EQ(views.progress.front(), 0.f);
    EXPECT_EQ(views.times.back(), "0");
    claws->clawData.verticalMovementData.stopvelocity = 0.05f;
    // A cleared wave may be scrolling the background by now, which refuses any lift.
    auto* background = scene->FindComponent<Gameplay::Controllers::BackgroundController>();
    ASSERT_TRUE(background);
    ASSERT_TRUE(RunUntil([&] { return !background->IsMoving(); }, 60 * 30));
    LiftAt(-1.f);
    EXPECT_TRUE(claws->IsCatching());
}

// Tool changes: the same kind does nothing; a change waits for a running cycle; None hides the
// tool and keeps it current; the run's tool kind always names the current tool.
TEST_F(GrabFixture, ToolChangesWaitForTheCycleAndKeepTheRunsToolKindTrue) {
    BootWithViews();
    auto early = claws->ChangeClaw(ClawType::Claw);  // before the start-up: waits for it
    EXPECT_FALSE(early.IsDone());
    ASSERT_TRUE(WaitReady());
    RunUntil([&] { return early.IsDone(); }, 10);
    EXPECT_TRUE(early.IsSucceeded());
    EXPECT_EQ(claws->CurrentClaw(), claws->GetClaw());

    auto same = claws->ChangeClaw(ClawType::Claw);
    EXPECT_TRUE(same.IsSucceeded());

    LiftAt(0.5f);
    ASSERT_TRUE(claws->IsCatching());
    auto change = claws->ChangeClaw(ClawType::Tentacle);
    RunSeconds(1.0);
    EXPECT_FALSE(change.IsDone());
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Claw);
    ASSERT_TRUE(RunUntil([&] { return change.IsDone(); }, 60 * 30));
    EXPECT_EQ(claws->CatchesDone(), 1);
    EXPECT_EQ(claws->CurrentClaw(), claws->GetTentacle());
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Tentacle);
    EXPECT_FALSE(claws->IsCatching());

    auto none = claws->ChangeClaw(ClawType::None);
    ASSERT_TRUE(RunUntil([&] { return none.IsDone(); }, 600));
    EXPECT_EQ(claws->CurrentClaw(), claws->GetTentacle());
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Tentacle);
    EXPECT_TRUE(claws->ChangeClaw(ClawType::Tentacle).IsSucceeded());

    auto back = claws->ChangeClaw(ClawType::Claw);
    ASSERT_TRUE(RunUntil([&] { return back.IsDone(); }, 600));
    EXPECT_EQ(claws->CurrentClaw(), claws->GetClaw());
    EXPECT_EQ(Runtime().CurrentClawType, ClawType::Claw);
}

// A claw-size change before the first cooldown has ended waits for the next cycle's end; one after
// it, with no cycle running, is applied at once. The parts take size - 0.3 (z 0).
TEST_F(GrabFixture, TheClawSizeGrowsTheClawAtTheEndOfTheNextCycleOrAtOnceWhenIdle) {
    BootWithViews();
    ASSERT_TRUE(WaitReady());
    auto* claw = claws->GetClaw();
    Runtime().ClawSize = 1.2f;
    Runtime().OnClawSizeChanged.Invoke();
    EXPECT_FLOAT_EQ(claw->TargetClawSize(), 1.2f);
    RunSeconds(1.0);
    EXPECT_NE(claw->CurrentClawSize(), 1.2f);
    LiftAt(0.f);
    ASSERT_TRUE(RunUntil([&] { return claws->CatchesDone() == 1; }, 60 * 30));
    // The cycle is long enough for a perk offer, whose first card (taken by the fixture) may grow
    // the claw again: the claw ends the cycle at the stat's latest value.
    const float size = Runtime().ClawSize;
    EXPECT_GE(size, 1.2f);
    EXPECT_FLOAT_EQ(claw->CurrentClawSize(), size);
    RunSeconds(0.6);  // the punch has settled
    for (auto& bone : claws->clawData.upgradeBones) {
        const Engine::Vector3 scale = bone->transform().LocalScale();
        EXPECT_NEAR(scale.x, size - 0.3f, 1e-3f);
        EXPECT_NEAR(scale.y, size - 0.3f, 1e-3f);
        EXPECT_FLOAT_EQ(scale.z, 0.f);
    }
    Runtime().ClawSize = 1.5f;
    Runtime().OnClawSizeChanged.Invoke();
    EXPECT_FLOAT_EQ(claw->CurrentClawSize(), 1.5f);
}

// The layout the level loads with is sound; a drop point right of the leftmost place the tool can
// follow to is a fault that names the scene field.
TEST_F(GrabFixture, TheLayoutCheckNamesADropPointTheCarryCannotReach) {
    BootWithViews();
    EXPECT_TRUE(claws->CheckLayout().empty());
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "holeTargetPosition"));
    auto* drop = claws->clawData.horizontalMovementData.holeTargetPosition.Get();
    drop->transform().SetPosition({input->touchTargetLitits.x + 0.5f, drop->transform().Position().y, 0.f});
    const auto faults = claws->CheckLayout();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("clawData.horizontalMovementData.holeTargetPosition"), std::string::npos);
}
