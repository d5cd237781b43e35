/*
 * Checks that the layer matrix decides which colliders meet, first by dropping a ball on a floor
 * for each row of a parameter table, then by changing the layers of live objects. Matrix entries
 * are set before the scene is built and Steps runs the simulation. Contacts are logged after
 * Record and read back with Count, whose totals run from the start of the test.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

struct MatrixCase {
    const char* name;
    int ballLayer;
    int floorLayer;
    int ignoreA, ignoreB;  // -1: nothing ignored
    bool lands;
};

class LayerMatrix : public Fixture, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(LayerMatrix, DecidesWhatCollides) {
    const MatrixCase& c = GetParam();
    if (c.ignoreA >= 0) world.IgnoreLayerCollision(c.ignoreA, c.ignoreB);
    if (c.ignoreA >= 0) {
        // The pair was set as (A, B) and is read back as (B, A), so an entry stored for one order
        // only would fail here.
        EXPECT_FALSE(world.GetLayerCollision(c.ignoreB, c.ignoreA)) << "the matrix is symmetric";
        EXPECT_TRUE(world.GetIgnoreLayerCollision(c.ignoreA, c.ignoreB));
        EXPECT_FALSE(LayerMask::Contains(world.LayerCollisionMask(c.ignoreA), c.ignoreB));
    }
    Wall("floor", {0.f, 0.f}, {10.f, 1.f}, c.floorLayer);
    GameObject& ball = Ball("ball", {0.f, 2.f}, 0.25f, c.ballLayer);
    Steps(60);
    float y = ball.transform().Position().y;
    // The floor is 1 tall around y = 0, so its top is at 0.5 and a ball of radius 0.25 rests at
    // 0.75. A ball that passes through is below -1 within the 60 steps.
    if (c.lands)
        EXPECT_NEAR(y, 0.75f, 0.02f);
    else
        EXPECT_LT(y, -1.f);
}

INSTANTIATE_TEST_SUITE_P(Physics, LayerMatrix,
                         ::testing::Values(MatrixCase{"Default", 0, 0, -1, -1, true},
                                           MatrixCase{"OtherLayers", 7, 13, -1, -1, true},
                                           MatrixCase{"IgnoredPair", 7, 13, 7, 13, false},
                                           MatrixCase{"IgnoredPairReversed", 7, 13, 13, 7, false},
                                           MatrixCase{"UnrelatedPairIgnored", 7, 7, 7, 13, true},
                                           MatrixCase{"LayerIgnoresItself", 11, 11, 11, 11, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using LayerChange = Fixture;

TEST_F(LayerChange, AppliesAtOnceAndReportsExitsAndEnters) {
    world.IgnoreLayerCollision(8, 9);
    GameObject& zone = Zone("zone", {0.f, 3.f}, {2.f, 2.f}, 8);
    GameObject& floor = Wall("floor", {0.f, 0.f}, {10.f, 1.f}, 8);
    GameObject& ball = Ball("ball", {0.f, 3.f});
    // Without gravity the ball stays inside the zone, so only the layer change can end their
    // overlap.
    Body(ball).SetGravityScale(0.f);
    GameObject& crate = Crate("crate", {3.f, 0.75f});
    Record(zone);
    Record(floor);
    Record(ball);
    Record(crate);
    Steps(5);
    ASSERT_EQ(Count("ball+zone"), 1u);
    ASSERT_EQ(Count("crate*floor"), 1u);

    ball.SetLayer(9);
    crate.SetLayer(9);
    // No step has run since SetLayer. The crate is on layer 9 too but stands at x = 3, so the ball
    // is the single hit.
    EXPECT_EQ(world.OverlapCircleAll({0.f, 3.f}, 0.1f, LayerMask::Of(9)).size(), 1u) << "queries see it at once";
    Steps(1);
    EXPECT_EQ(Count("ball-zone"), 1u);
    EXPECT_EQ(Count("zone-ball"), 1u);
    EXPECT_EQ(Count("crate/floor"), 1u);
    Steps(20);
    EXPECT_LT(crate.transform().Position().y, 0.2f) << "the crate now falls through the floor";

    ball.SetLayer(0);
    Steps(1);
    // The ball has not moved, and layer 0 still meets layer 8, so the overlap counts as a new
    // entry for both sides and each total goes from 1 to 2.
    EXPECT_EQ(Count("ball+zone"), 2u);
    EXPECT_EQ(Count("zone+ball"), 2u);
}

}  // namespace
}  // namespace PhysicsTest
