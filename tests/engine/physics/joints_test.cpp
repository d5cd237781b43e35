/*
 * Checks hinge, slider and weld joints by driving them and reading back both the joint's own
 * measure and the transforms. Motors run for a known number of 0.02 s steps, so the expected angle
 * or travel is speed times time, cut off by the limits. The tests also switch joints off and on
 * and create one inside a contact handler, where it has to exist at once.
 */
#include "PhysicsFixture.h"
#include "physics/FixedJoint2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/SliderJoint2D.h"

namespace PhysicsTest {
namespace {

using Joints = Fixture;

// A flap hinged at its left end, like the hole's, with a ball resting on it.
TEST_F(Joints, AMotorDrivenHingeFlapOpensAndClosesWithinItsLimits) {
    GameObject& flap = Crate("flap", {1.f, 0.f}, {2.f, 0.2f});
    auto& hinge = flap.AddComponent<HingeJoint2D>();
    // With the flap's centre at x = 1, this puts the pin at the origin. The limits then allow a
    // quarter turn downwards, from 0 when closed to -90 when open.
    hinge.SetAnchor({-1.f, 0.f});
    hinge.SetUseLimits(true);
    hinge.SetLimits({-90.f, 0.f});
    hinge.SetUseMotor(true);
    // A positive speed presses the flap against its upper limit of 0, which is what keeps it shut
    // under the ball.
    hinge.SetMotor({90.f, 1000.f});
    GameObject& ball = Ball("ball", {1.5f, 0.4f}, 0.25f);
    ASSERT_TRUE(hinge.IsCreated());

    auto withinLimits = [&] {
        EXPECT_GE(hinge.JointAngle(), -91.f);
        EXPECT_LE(hinge.JointAngle(), 1.f);
    };
    // Checks before each step, and the state after the last one falls to the lines that follow.
    // The ball comes to rest at 0.1 + 0.25 = 0.35, half the flap's thickness plus its radius.
    for (int i = 0; i < 25; ++i, Steps(1)) withinLimits();
    EXPECT_NEAR(hinge.JointAngle(), 0.f, 1.f) << "closed, the motor holds the flap against the ball";
    EXPECT_NEAR(ball.transform().Position().y, 0.35f, 0.03f);

    hinge.SetMotor({-90.f, 1000.f});
    // Half a second at -90 degrees per second gives -45. The next 50 steps would take it to -135,
    // so reaching -90 shows the limit at work.
    Steps(25);
    EXPECT_NEAR(hinge.JointAngle(), -45.f, 4.f) << "opens at the motor's speed";
    for (int i = 0; i < 50; ++i, Steps(1)) withinLimits();
    EXPECT_NEAR(hinge.JointAngle(), -90.f, 1.f);
    EXPECT_NEAR(flap.transform().Rotation(), -90.f, 1.f);
    // Turning about its left end: the free end now hangs below the pin.
    EXPECT_NEAR(flap.transform().Position().x, 0.f, 0.03f);
    EXPECT_NEAR(flap.transform().Position().y, -1.f, 0.03f);
    EXPECT_LT(ball.transform().Position().y, -1.f) << "the open flap lets the ball fall";

    hinge.SetMotor({90.f, 1000.f});
    // Closing needs one second; the 75 steps give it one and a half, so the flap is held at the
    // limit by the end.
    for (int i = 0; i < 75; ++i, Steps(1)) withinLimits();
    EXPECT_NEAR(hinge.JointAngle(), 0.f, 1.f);
}

TEST_F(Joints, ASliderKeepsItsLimitsAndFollowsItsMotor) {
    GameObject& carriage = Crate("carriage", {0.f, 5.f}, {1.f, 0.2f}, RigidbodyType2D::Kinematic);
    GameObject& head = Crate("head", {0.f, 5.f}, {0.4f, 0.4f});
    auto& slider = head.AddComponent<SliderJoint2D>();
    slider.SetConnectedBody(&Body(carriage));
    // Turns the sliding axis upright, so negative translation means the head is below the
    // carriage.
    slider.SetAngle(90.f);
    slider.SetUseLimits(true);
    slider.SetLimits({-2.f, 0.f});
    slider.SetUseMotor(true);
    slider.SetMotor({-1.f, 1000.f});

    Steps(25);
    EXPECT_NEAR(slider.JointTranslation(), -0.5f, 0.05f);
    EXPECT_NEAR(slider.JointSpeed(), -1.f, 0.05f);
    // The motor would bring the travel to -2.5 by now. The lower limit holds it at -2, which puts
    // the head at 5 - 2 = 3.
    Steps(100);
    EXPECT_NEAR(slider.JointTranslation(), -2.f, 0.02f) << "stopped by the lower limit";
    EXPECT_NEAR(head.transform().Position().y, 3.f, 0.02f);

    slider.SetMotor({2.f, 1000.f});
    // At speed 2 the way back takes one second of the one and a half given, so the upper limit has
    // to stop the head at 0.
    Steps(75);
    EXPECT_NEAR(slider.JointTranslation(), 0.f, 0.02f) << "stopped by the upper limit";

    // Equal limits leave no travel, so with the motor off the head must neither sag nor lag while
    // the carriage moves sideways.
    slider.SetLimits({0.f, 0.f});
    slider.SetUseMotor(false);
    for (int i = 0; i < 50; ++i) {
        Body(carriage).MovePosition({i * 0.04f, 5.f});
        Steps(1);
    }
    EXPECT_NEAR(slider.JointTranslation(), 0.f, 0.02f);
    EXPECT_NEAR(head.transform().Position().x, carriage.transform().Position().x, 0.02f);

    slider.SetEnabled(false);
    EXPECT_FALSE(slider.IsCreated());
    Steps(10);
    EXPECT_LT(head.transform().Position().y, 4.7f) << "released, the head drops";
    slider.SetEnabled(true);
    EXPECT_TRUE(slider.IsCreated());
    // The head has dropped since, yet the translation reads 0: enabling the joint measures its
    // zero from where the bodies are now, not from the first pose.
    EXPECT_NEAR(slider.JointTranslation(), 0.f, 1e-4f) << "made again at the current pose";
}

// The tentacle's catch: a bone welds an item that touches it, from the contact callback.
TEST_F(Joints, AWeldMadeFromAContactHandlerHoldsAfterTheStep) {
    GameObject& bone = Crate("bone", {0.f, 0.f}, {1.f, 0.3f}, RigidbodyType2D::Kinematic);
    GameObject& item = Crate("item", {0.2f, 1.f}, {0.3f, 0.3f});
    Recorder& boneLog = Record(bone);
    Record(item);
    // The flags start opposite to what is expected, so a handler that did not run cannot pass the
    // checks.
    bool collecting = true, createdInHandler = false, lockedInHandler = true;
    Vector2 offset;
    boneLog.onCollisionEnter = [&](const Collision2D& c) {
        // One catch is enough. The guard also keeps the second contact, after the release, from
        // welding the item again.
        if (!collecting) return;
        collecting = false;
        GameObject& caught = c.gameObject();
        auto* weld = caught.GetComponent<FixedJoint2D>();
        // Reuses a weld the item already has, so repeated catches would not pile up joints.
        if (!weld) weld = &caught.AddComponent<FixedJoint2D>();
        weld->SetConnectedBody(&Body(bone));
        weld->SetEnableCollision(false);
        weld->SetEnabled(true);
        createdInHandler = weld->IsCreated();
        lockedInHandler = world.IsStepping();
        // Records where the item sat when it was caught; the loop below expects this offset to
        // hold within 0.02 while the bone moves.
        offset = (caught.transform().Position() - bone.transform().Position()).XY();
    };
    for (int i = 0; i < 100 && collecting; ++i) Steps(1);
    ASSERT_FALSE(collecting);
    EXPECT_TRUE(createdInHandler);
    EXPECT_FALSE(lockedInHandler);

    for (int i = 1; i <= 50; ++i) {
        Body(bone).MovePosition({i * 0.04f, i * 0.02f});
        Steps(1);
        Vector2 now = (item.transform().Position() - bone.transform().Position()).XY();
        ASSERT_NEAR(now.x, offset.x, 0.02f) << "step " << i;
        ASSERT_NEAR(now.y, offset.y, 0.02f) << "step " << i;
    }
    EXPECT_EQ(Count("bone/item"), 1u) << "welded without collision, the contact ends";

    // The weld had also turned off collision between the two, so switching it off must restore it,
    // and the item meets the bone a second time.
    item.GetComponent<FixedJoint2D>()->SetEnabled(false);
    Steps(20);
    EXPECT_EQ(Count("bone*item"), 2u) << "released, the item collides with the bone again";
}

}  // namespace
}  // namespace PhysicsTest
