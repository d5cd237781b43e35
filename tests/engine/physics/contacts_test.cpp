/*
 * Checks when and to whom the world reports contacts, and what handlers may do when called.
 * Recorders log both sides of a contact, and their reactions change velocities, switch objects off
 * and on, or destroy them in the middle of the dispatch. Afterwards the tests count log entries to
 * see which side heard what, then step again to see that the world carries on from the changed
 * state. Several scenes turn gravity off so that overlaps end by a reaction and not by a fall.
 */
#include "PhysicsFixture.h"
#include "physics/SliderJoint2D.h"

namespace PhysicsTest {
namespace {

using Contacts = Fixture;

TEST_F(Contacts, ArriveAfterTheStepInTheOrderFoundAndHandlersMayChangeBodies) {
    GameObject& floor = Wall("floor", {0.f, 0.f}, {10.f, 1.f});
    // The zone spans y from 2 to 3 and the floor's top is at 0.5. A ball of radius 0.25 dropped
    // from 4 enters at about 3.25, leaves at about 1.75 and lands at 0.75, so the exit precedes
    // the landing.
    GameObject& zone = Zone("zone", {0.f, 2.5f}, {4.f, 1.f});
    GameObject& ball = Ball("ball", {0.f, 4.f});
    Record(floor);
    Record(zone);
    Recorder& ballLog = Record(ball);
    // The starting values differ on purpose, so the later comparison fails if the handler did not
    // run.
    float transformYInHandler = 0.f, bodyYInHandler = 1.f;
    ballLog.onCollisionEnter = [&](const Collision2D& c) {
        EXPECT_EQ(c.collider, floor.GetComponent<Collider2D>());
        EXPECT_EQ(c.ownRigidbody, &Body(ball));
        EXPECT_GT(c.normal.y, 0.9f);  // the floor pushes the ball up
        EXPECT_GT(c.relativeVelocity.y, 1.f);
        transformYInHandler = ball.transform().Position().y;
        bodyYInHandler = Body(ball).Position().y;
        // Sends the ball back up from inside the handler. The speed has to survive the dispatch
        // and carry the ball from 0.75 past 1.75, where its top touches the zone again.
        Body(ball).SetVelocity({0.f, 6.f});
    };

    // Stops at the landing, or after 200 steps if it does not come, so a missed contact ends in a
    // failure and not an endless loop.
    for (int i = 0; i < 200 && IndexOf("ball*floor") < 0; ++i) Steps(1);
    ASSERT_GE(IndexOf("ball*floor"), 0) << "the ball never landed";
    // Each event reaches both sides one after the other; the zone's exit comes before the landing.
    EXPECT_EQ(std::abs(IndexOf("ball+zone") - IndexOf("zone+ball")), 1);
    EXPECT_EQ(std::abs(IndexOf("ball-zone") - IndexOf("zone-ball")), 1);
    EXPECT_LT(IndexOf("ball+zone"), IndexOf("ball-zone"));
    EXPECT_LT(IndexOf("ball-zone"), IndexOf("ball*floor"));
    EXPECT_EQ(std::abs(IndexOf("ball*floor") - IndexOf("floor*ball")), 1);
    // The step had written the body back before the handlers ran.
    EXPECT_FLOAT_EQ(transformYInHandler, bodyYInHandler);

    float landedY = ball.transform().Position().y;
    Steps(5);
    EXPECT_GT(ball.transform().Position().y, landedY + 0.2f) << "the velocity set in the handler was lost";
    EXPECT_EQ(Count("ball/floor"), 1u);
    Steps(20);
    EXPECT_EQ(Count("ball+zone"), 2u) << "the bounce carries the ball back into the zone";

    // Checks each logged callback of all three recorders: it must come in the contact phase, with
    // the world no longer stepping. That is what lets handlers change bodies.
    for (auto* r : {floor.GetComponent<Recorder>(), zone.GetComponent<Recorder>(), &ballLog}) {
        for (FramePhase p : r->phases) EXPECT_EQ(p, FramePhase::PhysicsContacts);
        for (bool locked : r->worldLocked) EXPECT_FALSE(locked);
    }
}

TEST_F(Contacts, AnObjectToggledInTheDispatchHearsNothingFoundBeforeIt) {
    world.SetGravity({0.f, 0.f});
    GameObject& zone = Zone("zone", {0.f, 0.f}, {4.f, 4.f});
    GameObject& a = Ball("a", {-1.f, 0.f});
    GameObject& b = Ball("b", {1.f, 0.f});
    Recorder& zoneLog = Record(zone);
    Record(a);
    Record(b);
    std::string toggled;
    zoneLog.onTriggerEnter = [&](Collider2D& other) {
        // Reacts once. Later enters, such as the one found anew in the next step, must not toggle
        // the ball again.
        if (!toggled.empty()) return;
        // Both balls entered in the same step; whichever is second gets switched off and on.
        GameObject& second = &other.gameObject() == &a ? b : a;
        toggled = second.Name();
        // Off and on within one handler leaves the object active, so checking its active state
        // alone could not tell that the pending events belong to its earlier stay in the world.
        second.SetActive(false);
        second.SetActive(true);
    };
    Steps(1);
    ASSERT_FALSE(toggled.empty());
    // The two sides differ here: the toggled ball hears neither its old enter nor the exit, while
    // the zone, which was not touched, hears both.
    EXPECT_EQ(Count(toggled + "+zone"), 0u);
    EXPECT_EQ(Count(toggled + "-zone"), 0u);
    EXPECT_EQ(Count("zone+" + toggled), 1u);
    EXPECT_EQ(Count("zone-" + toggled), 1u) << "switching it off ended its overlap";
    Steps(1);
    EXPECT_EQ(Count(toggled + "+zone"), 1u) << "the next step finds it anew";
    EXPECT_EQ(Count("zone+" + toggled), 2u);
}

TEST_F(Contacts, ADeactivatedObjectIsSkippedAndItsExitsGoToTheOtherSide) {
    world.SetGravity({0.f, 0.f});
    GameObject& zone = Zone("zone", {0.f, 0.f}, {4.f, 4.f});
    GameObject& a = Ball("a", {-1.f, 0.f});
    GameObject& b = Ball("b", {1.f, 0.f});
    Recorder& zoneLog = Record(zone);
    Record(a);
    Record(b);
    zoneLog.onTriggerEnter = [&](Collider2D&) {
        // Both balls go at the first enter the zone hears. The zero expected below therefore also
        // needs the zone to be told before the ball.
        a.SetActive(false);
        b.SetActive(false);
    };
    Steps(1);
    EXPECT_EQ(Count("a+zone") + Count("b+zone"), 0u);
    EXPECT_EQ(Count("zone-a"), 1u);
    EXPECT_EQ(Count("zone-b"), 1u);
    EXPECT_FALSE(Body(a).IsInWorld());
    // Back in the world where code put it meanwhile.
    a.transform().SetPosition(Vector2{0.5f, 0.5f});
    // Cleared first, or the enter that follows would switch the ball off again.
    zoneLog.onTriggerEnter = nullptr;
    a.SetActive(true);
    // Activation must pick up the position set while the ball was inactive, without waiting for a
    // step.
    EXPECT_EQ(Body(a).Position(), Vector2(0.5f, 0.5f));
    Steps(1);
    EXPECT_EQ(Count("a+zone"), 1u);
}

TEST_F(Contacts, ADestroyedBodyLeavesTheWorldSafely) {
    world.SetGravity({0.f, 0.f});
    GameObject& zone = Zone("zone", {0.f, 0.f}, {4.f, 4.f});
    GameObject& ball = Ball("ball", {0.f, 0.f});
    Recorder& zoneLog = Record(zone);
    zoneLog.onTriggerEnter = [&](Collider2D& other) { GameObject::Destroy(&other.gameObject()); };
    // Taken as a baseline, so the test need not know how many bodies the world keeps for colliders
    // without a Rigidbody2D.
    size_t bodies = world.BodyCount();
    Steps(1);
    EXPECT_EQ(Count("zone+ball"), 1u);
    // The object is destroyed inside a callback; its body has to be gone once the next frame has
    // run.
    app.Step();
    EXPECT_EQ(world.BodyCount(), bodies - 1);
    EXPECT_TRUE(world.OverlapCircleAll({0.f, 0.f}, 0.5f).size() == 1u);  // only the zone
    Steps(3);
    (void)ball;
}

TEST_F(Contacts, ADisabledColliderReportsItsExitsWhileItsBodyAndJointGoOn) {
    GameObject& floor = Wall("floor", {0.f, 0.f}, {10.f, 1.f});
    GameObject& zone = Zone("zone", {0.f, 1.f}, {2.f, 1.f});
    GameObject& crate = Crate("crate", {0.f, 0.75f});
    auto& slider = crate.AddComponent<SliderJoint2D>();
    // At 90 degrees the slider's axis is vertical, so the joint leaves the crate free to fall
    // along it.
    slider.SetAngle(90.f);
    Record(floor);
    Record(zone);
    Record(crate);
    Steps(10);
    ASSERT_EQ(Count("crate*floor"), 1u);
    ASSERT_EQ(Count("crate+zone"), 1u);

    // Switches off the collider alone. Both contacts must end for both sides, while the body and
    // its joint stay in the world.
    crate.GetComponent<Collider2D>()->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(Count("crate/floor"), 1u);
    EXPECT_EQ(Count("floor/crate"), 1u);
    EXPECT_EQ(Count("crate-zone"), 1u);
    EXPECT_EQ(Count("zone-crate"), 1u);
    Steps(4);
    EXPECT_TRUE(Body(crate).IsInWorld());
    EXPECT_TRUE(slider.IsCreated());
    EXPECT_LT(Body(crate).Velocity().y, -0.5f) << "without its collider the crate falls through";
    // The joint still measures travel: five steps of falling give a negative translation along the
    // upward axis.
    EXPECT_LT(slider.JointTranslation(), -0.03f);

    crate.GetComponent<Collider2D>()->SetEnabled(true);
    Steps(10);
    EXPECT_EQ(Count("crate*floor"), 2u);
}

// Hit sources and walkers are often not dynamic: a kinematic shot meets a kinematic enemy, a
// kinematic enemy walks into a static zone, and the carrier of a trigger follows its body.
TEST_F(Contacts, TriggersMeetKinematicAndStaticBodiesButStaticPairsStayQuiet) {
    GameObject& zone = Zone("zone", {0.f, 0.f}, {1.f, 1.f});
    // Lies wholly inside the zone, so the two static shapes overlap from the start and must still
    // report nothing.
    GameObject& wall = Wall("wall", {0.f, 0.2f}, {0.2f, 0.2f});
    GameObject& enemy = Crate("enemy", {-3.f, 0.f}, {0.5f, 0.5f}, RigidbodyType2D::Kinematic);
    GameObject& shot = Crate("shot", {-3.f, 3.f}, {0.2f, 0.2f}, RigidbodyType2D::Kinematic);
    shot.GetComponent<Collider2D>()->SetIsTrigger(true);
    Record(zone);
    Record(wall);
    Record(enemy);
    Record(shot);
    // Both move 0.1 to the right per step, and the shot also sinks by 0.1. Their half heights sum
    // to 0.35, so they meet when the shot is that close above the enemy, near the 27th step. The
    // enemy reaches the zone earlier, around x = -0.75.
    for (int i = 1; i <= 30; ++i) {
        Body(enemy).MovePosition({-3.f + i * 0.1f, 0.f});
        Body(shot).MovePosition({-3.f + i * 0.1f, 3.f - i * 0.1f});
        Steps(1);
    }
    EXPECT_EQ(Count("enemy+zone"), 1u);
    EXPECT_EQ(Count("zone+enemy"), 1u);
    EXPECT_EQ(Count("enemy+shot"), 1u) << "the shot caught up with the enemy";
    EXPECT_EQ(Count("shot+enemy"), 1u);
    EXPECT_EQ(Count("zone+wall") + Count("wall+zone"), 0u);
    EXPECT_EQ(Count("enemy*wall"), 0u) << "kinematic and static solids do not collide";
}

}  // namespace
}  // namespace PhysicsTest
