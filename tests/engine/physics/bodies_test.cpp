/*
 * Checks how rigid bodies move and how they share the transform with code: moves by physics,
 * teleports, switching simulation off and on, frozen axes, changing scale, nested bodies and
 * sleep. The tests build small scenes from the fixture, run fixed steps of 0.02 s, and compare
 * positions, velocities, world queries and logged contacts. Where a setter must act at once, the
 * check comes before the next step. Most expected heights follow from a floor's top plus half the
 * height of what rests on it.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

using Bodies = Fixture;

// Laid out five to a row, so 60 items make 12 rows.
constexpr int kPileItems = 60;

TEST_F(Bodies, APhysicsMoveReachesItsPointAndPushesARestingBody) {
    Wall("floor", {0.f, 0.f}, {20.f, 1.f});
    // The floor's top is at 0.5 and the crate is 0.5 high, so it starts at its resting height of
    // 0.75. The pusher's right edge at -0.35 leaves a gap of 0.1 to the crate's left edge at
    // -0.25.
    GameObject& crate = Crate("crate", {0.f, 0.75f});
    GameObject& pusher = Crate("pusher", {-0.6f, 0.75f}, {0.5f, 0.5f}, RigidbodyType2D::Kinematic);
    Steps(10);
    ASSERT_NEAR(Body(crate).Velocity().x, 0.f, 1e-4f);

    // Moving 0.15 in one step of 0.02 s means 7.5 units per second. The pusher's right edge ends
    // at -0.2, past the crate's old left edge, so the two must meet during the step.
    Body(pusher).MovePosition({-0.45f, 0.75f});
    Steps(1);
    EXPECT_NEAR(pusher.transform().Position().x, -0.45f, 1e-4f);
    EXPECT_EQ(Body(pusher).Velocity(), Vector2(0.f, 0.f)) << "the move's velocity lasts one step";
    EXPECT_GT(Body(crate).Velocity().x, 1.f) << "the move pushed the crate";
    for (int i = 1; i <= 25; ++i) {
        Body(pusher).MovePosition({-0.45f + i * 0.04f, 0.75f});
        Steps(1);
    }
    // The two half widths add up to 0.5; the 0.01 below that allows for the slight overlap the
    // solver tolerates.
    EXPECT_GE(crate.transform().Position().x - pusher.transform().Position().x, 0.49f);

    GameObject& falling = Crate("falling", {5.f, 5.f});
    Body(falling).MovePosition({6.f, 5.5f});
    Steps(1);
    EXPECT_NEAR(falling.transform().Position().x, 6.f, 1e-3f);
    // The tolerance is tight on purpose: the fall that normal gravity adds in one step is larger
    // than 0.001 and would show up here.
    EXPECT_NEAR(falling.transform().Position().y, 5.5f, 1e-3f) << "gravity is allowed for in the move";
}

TEST_F(Bodies, SimulatedOffLeavesTheTransformFreeAndOnTakesItsPose) {
    GameObject& zone = Zone("zone", {0.f, 0.f}, {2.f, 2.f});
    GameObject& ball = Ball("ball", {0.f, 0.f});
    // A weak pull keeps the ball well inside the zone, yet still lets the last check see it sink
    // once it is simulated again.
    Body(ball).SetGravityScale(0.1f);
    Record(zone);
    Record(ball);
    Steps(1);
    ASSERT_EQ(Count("ball+zone"), 1u);

    Body(ball).SetSimulated(false);
    Steps(1);
    EXPECT_EQ(Count("ball-zone"), 1u);
    EXPECT_EQ(Count("zone-ball"), 1u);
    // While the body is out of the world nothing writes the transform, so this position must
    // survive the ten steps exactly, and a query there must find no collider.
    ball.transform().SetPosition(Vector2{5.f, 5.f});
    Steps(10);
    EXPECT_EQ(ball.transform().Position(), Vector3(5.f, 5.f, 0.f));
    EXPECT_FALSE(Body(ball).IsInWorld());
    EXPECT_TRUE(world.OverlapCircleAll({5.f, 5.f}, 0.5f).empty());

    ball.transform().SetPosition(Vector2{0.f, 0.5f});
    Body(ball).SetSimulated(true);
    // Read before any step: switching simulation on has to take the pose from the transform
    // immediately, not the one the body had when it left.
    EXPECT_EQ(Body(ball).Position(), Vector2(0.f, 0.5f));
    Steps(5);
    EXPECT_EQ(Count("ball+zone"), 2u);
    EXPECT_LT(ball.transform().Position().y, 0.5f);
}

// One row of the table below: the constraints to set, where to push, and which motions must
// remain. A frozen motion has to stay under the test's threshold, a free one has to pass it.
struct ConstraintCase {
    const char* name;
    RigidbodyConstraints2D constraints;
    bool atPoint;         // impulse at the top edge instead of the centre
    bool spins, movesX, movesY;
};

class Constraints : public Fixture, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(Constraints, FreezeWhatTheyNameAndKeepTheirFlags) {
    const ConstraintCase& c = GetParam();
    GameObject& crate = Crate("crate", {0.f, 0.f});
    Rigidbody2D& rb = Body(crate);
    rb.SetConstraints(c.constraints);
    EXPECT_EQ(rb.Constraints(), c.constraints);
    // The push is diagonal so that both axes are tried at once. Applied at the top edge, 0.25
    // above the centre, it also gives a turning impulse of 0.25 clockwise; through the centre it
    // gives none.
    Vector2 impulse{1.f, 1.f};
    if (c.atPoint)
        rb.AddImpulseAtPosition(impulse, {0.f, 0.25f});
    else
        rb.AddImpulse(impulse);
    Steps(25);
    Vector3 p = crate.transform().Position();
    // Absolute values are compared, because gravity may turn the upward push into a net fall; what
    // matters is whether the crate moved, not which way. The limits are 1 degree and 0.05 units.
    EXPECT_EQ(std::fabs(crate.transform().Rotation()) > 1.f, c.spins) << c.name;
    EXPECT_EQ(std::fabs(p.x) > 0.05f, c.movesX) << c.name << " x " << p.x;
    EXPECT_EQ(std::fabs(p.y) > 0.05f, c.movesY) << c.name << " y " << p.y;
    EXPECT_EQ(rb.Constraints(), c.constraints);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Constraints,
    ::testing::Values(ConstraintCase{"free, at centre", RigidbodyConstraints2D::None, false, false, true, true},
                      ConstraintCase{"free, at edge", RigidbodyConstraints2D::None, true, true, true, true},
                      ConstraintCase{"no rotation", RigidbodyConstraints2D::FreezeRotation, true, false, true, true},
                      ConstraintCase{"no y", RigidbodyConstraints2D::FreezePositionY, true, true, true, false},
                      ConstraintCase{"no x", RigidbodyConstraints2D::FreezePositionX, true, true, false, true},
                      ConstraintCase{"pinned", RigidbodyConstraints2D::FreezePosition, true, true, false, false},
                      ConstraintCase{"all", RigidbodyConstraints2D::FreezeAll, true, false, false, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "free, at centre" becomes
        // "free__at_centre". The results must stay distinct. The cast is needed because isalnum is
        // undefined for negative char values.
        std::string n = info.param.name;
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

// An item that grows from a speck or is punched changes its outline with its scale.
TEST_F(Bodies, CollidersFollowTheirScaleWithoutLosingTheirContacts) {
    Wall("floor", {0.f, 0.f}, {10.f, 1.f});
    // At scale 0.05 the box has a half height of 0.025, so its bottom starts at 0.505, just above
    // the floor's top at 0.5, and it lands within the ten steps.
    GameObject& item = Crate("item", {0.f, 0.53f}, {1.f, 1.f});
    item.transform().SetLocalScale({0.05f, 0.05f, 1.f});
    Record(item);
    Steps(10);
    ASSERT_EQ(Count("item*floor"), 1u);
    auto* collider = item.GetComponent<Collider2D>();
    EXPECT_NEAR(collider->Bounds().extents.x, 0.025f, 1e-4f);
    // This point lies inside the box at full size but outside the speck, so a shape that ignored
    // the scale would be found here.
    EXPECT_TRUE(world.OverlapPointAll({0.3f, 0.55f}).empty());

    for (int i = 1; i <= 20; ++i) {
        // Runs from 0.0975 at i = 1 to exactly 1 at i = 20. The half height grows by about 0.024
        // per step, and the floor has to lift the item by that much each time.
        float s = 0.05f + 0.95f * i / 20.f;
        item.transform().SetLocalScale({s, s, 1.f});
        Steps(1);
    }
    Steps(20);
    EXPECT_NEAR(collider->Bounds().extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(item.transform().Position().y, 1.f, 0.02f) << "the floor carries the grown item";
    EXPECT_EQ(Names(world.OverlapPointAll({0.3f, 1.f})), std::vector<std::string>{"item"});
    // Still the first landing and no exit: resizing the shape must not appear to handlers as
    // leaving the floor and touching it again.
    EXPECT_EQ(Count("item*floor"), 1u);
    EXPECT_EQ(Count("item/floor"), 0u);

    // Halving the size about the centre opens a gap of 0.25 below the item, so it has to wake and
    // drop to 0.5 + 0.25 = 0.75.
    item.transform().SetLocalScale({0.5f, 0.5f, 1.f});
    Steps(30);
    EXPECT_NEAR(item.transform().Position().y, 0.75f, 0.02f);
}

TEST_F(Bodies, CodeMovesTeleportAndChildCollidersRideTheirBody) {
    GameObject& root = Object("root", {0.f, 0.f});
    GameObject& ball = *GameObject::Create("ball", &root);
    ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>(0.25f);
    GameObject& arm = *GameObject::Create("arm", &ball);
    arm.transform().SetLocalPosition({1.f, 0.f, 0.f});
    auto& armCollider = arm.AddComponent<BoxCollider2D>(Vector2{0.2f, 0.2f});
    // The arm has no body of its own, so its collider belongs to the nearest one above it.
    EXPECT_EQ(armCollider.AttachedRigidbody(), &Body(ball));

    Steps(10);
    float vy = Body(ball).Velocity().y;
    ASSERT_LT(vy, -1.f);
    // Only the grandparent is moved here. The ball, already a little below its parent, must land
    // near (10, 10) less what it has fallen, with its speed still growing.
    root.transform().SetPosition(Vector2{10.f, 10.f});
    Steps(1);
    EXPECT_NEAR(Body(ball).Position().x, 10.f, 1e-4f) << "moving the parent moves the body";
    EXPECT_GT(Body(ball).Position().y, 9.f);
    EXPECT_LT(Body(ball).Velocity().y, vy) << "a teleport keeps the velocity";
    Vector2 armAt = arm.transform().Position().XY();
    EXPECT_NEAR(armAt.x, 11.f, 1e-4f);
    EXPECT_EQ(Names(world.OverlapPointAll(armAt)), std::vector<std::string>{"arm"});

    arm.transform().SetLocalPosition({-1.f, 0.f, 0.f});
    // Queried without a step in between: a child collider moved by code has to be at its new place
    // for the very next query.
    EXPECT_EQ(Names(world.OverlapPointAll(arm.transform().Position().XY())), std::vector<std::string>{"arm"});
}

// A body under another one keeps to its own simulation while the one above is written each
// step: its transform is carried along, which is not a move by code, also once it sleeps and
// whichever of the two entered the world first.
TEST_F(Bodies, ABodyUnderAFallingBodyIsCarriedWithoutBeingTeleported) {
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst ? "upper body first" : "lower body first");
        GameObject& upper = Object("upper", {0.f, 5.f});
        if (upperFirst) {
            // The upper body is added either before or after the rider's, so that both orders of
            // entering the world are covered.
            upper.AddComponent<Rigidbody2D>();
            upper.AddComponent<BoxCollider2D>(Vector2{0.5f, 0.5f});
        }
        GameObject& rider = *GameObject::Create("rider", &upper);
        rider.transform().SetLocalPosition({1.f, 0.f, 0.f});
        rider.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
        if (!upperFirst) {
            upper.AddComponent<Rigidbody2D>();
            upper.AddComponent<BoxCollider2D>(Vector2{0.5f, 0.5f});
        }
        Steps(60);
        EXPECT_LT(Body(upper).Position().y, 0.f);
        EXPECT_FALSE(Body(rider).IsAwake());
        // Two different answers are expected from the rider: its transform hangs on the falling
        // parent, while its kinematic body remains at (1, 5). If being carried counted as a move
        // by code, the body would follow the fall.
        EXPECT_NEAR(rider.transform().Position().y, upper.transform().Position().y, 1e-4f);
        EXPECT_NEAR(Body(rider).Position().x, 1.f, 1e-5f);
        EXPECT_NEAR(Body(rider).Position().y, 5.f, 1e-5f);
        GameObject::Destroy(&upper);
        app.Step();
    }
}

// A pile of item-like circles and boxes comes to rest and falls asleep, although neighbours lying
// at touching distance keep starting and ending contacts, each of which restarts the native
// sleep clocks; a crate dropped on it wakes it, and it sleeps again once all is still.
TEST_F(Bodies, ASettledPileSleepsAndWakesForWhatFallsOnIt) {
    // The walls' inner faces lie at -2.5 and 2.5. Items are 0.8 wide at a spacing of 0.84, which
    // leaves gaps of 0.04. Odd rows shift by 0.2, so the last column reaches 1.56 + 0.4 = 1.96 and
    // still clears the right wall.
    const float half = 2.5f, spacing = 0.84f;
    Wall("floor", {0.f, -0.5f}, {2.f * half + 2.f, 1.f});
    Wall("left", {-half - 0.5f, 10.f}, {1.f, 20.f});
    Wall("right", {half + 0.5f, 10.f}, {1.f, 20.f});
    std::vector<Rigidbody2D*> pile;
    for (int i = 0; i < kPileItems; ++i) {
        const int column = i % 5, row = i / 5;
        GameObject& item = Object("item", {-half + 0.5f + column * spacing + (row % 2) * 0.2f, 0.5f + row * spacing});
        auto& body = item.AddComponent<Rigidbody2D>();
        body.SetDrag(0.3f);
        body.SetAngularDrag(0.6f);
        body.SetCollisionDetection(CollisionDetectionMode2D::Continuous);
        // Picks circles by index alone, so each run builds the same pile. The product wraps around
        // as unsigned arithmetic allows, and the second condition makes items 3, 10, 17 and so on
        // round whatever the first one yields.
        const bool round = (static_cast<unsigned>(i) * 2654435761u >> 7) % 12 == 11 || i % 7 == 3;
        Collider2D& shape = round ? static_cast<Collider2D&>(item.AddComponent<CircleCollider2D>(0.4f))
                                  : item.AddComponent<BoxCollider2D>(Vector2{0.8f, 0.8f});
        shape.SetFriction(round ? 0.35f : 0.45f);
        shape.SetBounciness(round ? 0.15f : 0.1f);
        pile.push_back(&body);
    }
    auto awake = [&] { return std::count_if(pile.begin(), pile.end(), [](Rigidbody2D* b) { return b->IsAwake(); }); };
    // Returns the 1-based step after which the whole pile was asleep, or -1 when the limit runs
    // out. It steps before looking, so even a pile already asleep gives 1 and callers can test for
    // a value above 0.
    auto stepsUntilAsleep = [&](int limit) {
        for (int step = 1; step <= limit; ++step) {
            Steps(1);
            if (awake() == 0) return step;
        }
        return -1;
    };
    const int settled = stepsUntilAsleep(50 * 40);
    ASSERT_GT(settled, 0) << awake() << " of the pile still awake after 40 s";

    GameObject& dropped = Crate("dropped", {0.f, 15.f}, {0.8f, 0.8f});
    Steps(10);
    // Counts the pile alone, not the dropped crate: a body falling far above must not wake the
    // others.
    EXPECT_EQ(awake(), 0) << "nothing has reached the pile yet";
    Steps(100);
    ASSERT_LT(Body(dropped).Position().y, 12.f);
    EXPECT_GT(awake(), 0) << "the crate landed on the pile";
    EXPECT_GT(stepsUntilAsleep(50 * 40), 0) << awake() << " of the pile awake 40 s after the crate landed";
    // A crate that had slipped through to the floor would lie near 0.4.
    EXPECT_GT(Body(dropped).Position().y, 2.f) << "the crate rests on the pile";
}

}  // namespace
}  // namespace PhysicsTest
