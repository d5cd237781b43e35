#include <gtest/gtest.h>

#include <vector>

#include "Scripts/GamePlay/Messages/GameWinMessage.h"
#include "bus/MessageInterfaces.h"
#include "di/LifetimeScope.h"
#include "game/grab/GrabFixture.h"
#include "input/InputAction.h"

using Gameplay::Controllers::InputController;

// Each drag moves the target by the finger's x movement times touchMultiply and clamps it to the
// authored limits; the vertical part of the finger's movement changes nothing.
TEST_F(GrabFixture, DragsMoveTheTargetSidewaysWithinItsLimits) {
    BootLevel();
    const float lo = input->touchTargetLitits.x, hi = input->touchTargetLitits.y;
    struct Case {
        float from, by, expected;
    };
    const std::vector<Case> cases = {
        {0.f, 1.f, 1.f},               // inside the range
        {0.f, -1.5f, -1.5f},           // leftwards
        {hi - 0.5f, 1.f, hi},          // clamped at the right end
        {lo + 0.5f, -2.f, lo},         // clamped at the left end
        {hi, 0.f, hi},                 // no sideways movement
    };
    for (const Case& c : cases) {
        Engine::Vector3 p = input->TouchTarget()->Position();
        input->TouchTarget()->SetPosition({c.from, p.y, 3.f});
        Down(100.f, 300.f);
        Move(100.f + PixelsFor(c.by), 420.f);
        EXPECT_NEAR(TargetX(), c.expected, 1e-3f) << "from " << c.from << " by " << c.by;
        EXPECT_FLOAT_EQ(input->TouchTarget()->Position().y, p.y);
        if (c.by != 0.f) {
            EXPECT_FLOAT_EQ(input->TouchTarget()->Position().z, 0.f);
        }
        input->SetLock(true);  // the lift that ends the case must not start a catch
        Up(100.f + PixelsFor(c.by), 420.f);
        input->SetLock(false);
    }
}

// An accepted lift raises the touch end while the target is still where the finger left it, then
// puts the target in the middle of its range (its y kept, z 0).
TEST_F(GrabFixture, ALiftReportsTheFingersPlaceBeforeTheTargetReturnsToTheMiddle) {
    BootLevel();
    std::vector<float> seen;
    auto id = input->OnTouchEnd.Add([&] { seen.push_back(TargetX()); });
    const float y = input->TouchTarget()->Position().y;
    Down(200.f);
    Move(200.f + PixelsFor(1.25f));
    const float left = TargetX();
    Up(200.f + PixelsFor(1.25f));
    id.Dispose();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], left);
    EXPECT_FLOAT_EQ(TargetX(), Middle());
    EXPECT_FLOAT_EQ(input->TouchTarget()->Position().y, y);
    EXPECT_FLOAT_EQ(input->TouchTarget()->Position().z, 0.f);
}

// The lock and the active flag each close drags and lifts (the target stays where it is) but
// never touch starts; once the level is over nothing switches input back on.
TEST_F(GrabFixture, ClosedGatesRefuseDragsAndLiftsButStillReportTouchStarts) {
    BootLevel();
    int starts = 0, ends = 0;
    input->OnTouchStart.Add([&](Engine::Vector2) { ++starts; }).Forget();
    input->OnTouchEnd.Add([&] { ++ends; }).Forget();
    const float before = TargetX();
    for (int gate = 0; gate < 2; ++gate) {
        if (gate == 0) input->SetLock(true);
        else input->SetIsActive(false);
        Down(100.f);
        Move(100.f + PixelsFor(1.f));
        Up(100.f + PixelsFor(1.f));
        EXPECT_EQ(starts, gate + 1);
        EXPECT_EQ(ends, 0);
        EXPECT_FLOAT_EQ(TargetX(), before);
        input->SetLock(false);
        input->SetIsActive(true);
    }

    // The won message closes input for the rest of the level; a screen's later write cannot open it.
    auto& publisher = ActiveScope<Engine::LifetimeScope>()->Resolver().Resolve<Engine::IPublisher<Gameplay::Messages::GameWinMessage>>();
    publisher.Publish(Gameplay::Messages::GameWinMessage{});
    EXPECT_FALSE(input->IsActive());
    input->SetIsActive(true);
    EXPECT_FALSE(input->IsActive());
    Down(100.f);
    Up(100.f);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(starts, 3);
}

// A press of exactly the press point is no touch start; a disable and enable leave input working.
TEST_F(GrabFixture, TouchStartsNeedMoreThanHalfAPressAndSurviveADisableCycle) {
    BootLevel();
    std::vector<Engine::Vector2> starts;
    input->OnTouchStart.Add([&](Engine::Vector2 p) { starts.push_back(p); }).Forget();
    Engine::InputAction press("PrimaryTouch", Engine::InputActionType::Button, {});
    press.SetEnabled(true);
    press.Feed({0.5f, 0.f}, app.Time().frameCount);
    input->OnTouchPerformed(press);
    EXPECT_TRUE(starts.empty());
    press.Feed({0.51f, 0.f}, app.Time().frameCount);
    input->OnTouchPerformed(press);
    EXPECT_EQ(starts.size(), 1u);

    input->SetEnabled(false);
    app.Step();
    input->SetEnabled(true);
    app.Step();
    int ends = 0;
    input->OnTouchEnd.Add([&] { ++ends; }).Forget();
    Down(321.f, 654.f);
    Up(321.f, 654.f);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_FLOAT_EQ(starts[1].x, 321.f);
    EXPECT_FLOAT_EQ(starts[1].y, 654.f);
    EXPECT_EQ(ends, 1);
}
