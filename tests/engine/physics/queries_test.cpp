/*
 * Places circles, boxes, a trigger zone and a concave polygon in the world and checks which of
 * them the overlap queries return. The second test moves and turns objects through their
 * transforms and queries without a single step, so both the queries and Bounds have to follow the
 * transform by themselves.
 */
#include "PhysicsFixture.h"
#include "physics/PolygonCollider2D.h"

namespace PhysicsTest {
namespace {

using Queries = Fixture;

using Names_ = std::vector<std::string>;

TEST_F(Queries, ReturnEachOverlappingColliderOnceByShapeMaskAndTriggerSetting) {
    Object("a", {0.f, 0.f}, 0).AddComponent<CircleCollider2D>(0.5f);
    Wall("b", {1.2f, 0.f}, {1.f, 1.f}, 1);
    Zone("c", {0.6f, 0.3f}, {0.4f, 0.4f}, 2);
    // An L whose arms are separate convex pieces underneath.
    Object("l", {5.f, 0.f}, 3)
        .AddComponent<PolygonCollider2D>(std::vector<Vector2>{{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}});
    Wall("e", {3.f, 3.f}, {1.f, 1.f}, 4);

    // The query spans x from 0.4 to 0.8. Circle a ends at 0.5, box b begins at 0.7 and zone c lies
    // across the middle, so all three are touched.
    EXPECT_EQ(Names(world.OverlapCircleAll({0.6f, 0.f}, 0.2f)), (Names_{"a", "b", "c"}));
    EXPECT_EQ(Names(world.OverlapCircleAll({0.6f, 0.f}, 0.2f, LayerMask::Of(0, 2))), (Names_{"a", "c"}));
    // The setting belongs to the world and affects later queries, so it is switched back on below.
    world.SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(world.OverlapCircleAll({0.6f, 0.f}, 0.2f)), (Names_{"a", "b"}));
    world.SetQueriesHitTriggers(true);

    // This box spans 5.2 to 5.6 by 0.2 to 0.6 and touches both arms, yet the L must be listed
    // once.
    EXPECT_EQ(Names(world.OverlapBoxAll({5.4f, 0.4f}, {0.4f, 0.4f}, 0.f)), (Names_{"l"}));
    // The notch of the L is empty; a diamond reaches the arm where the square does not.
    EXPECT_TRUE(world.OverlapBoxAll({5.85f, 1.2f}, {0.6f, 0.6f}, 0.f).empty());
    // Turned by 45 degrees, the box reaches 0.3 * 1.414 = 0.424 to the left, to x = 5.426, past
    // the arm's edge at 5.5. Upright it stops at 5.55.
    EXPECT_EQ(Names(world.OverlapBoxAll({5.85f, 1.2f}, {0.6f, 0.6f}, 45.f)), (Names_{"l"}));
    // Boxes overlap near the corner of e, the shapes do not.
    EXPECT_TRUE(world.OverlapCircleAll({2.2f, 2.2f}, 0.35f).empty());
    // The corner of e is at (2.5, 2.5), 0.424 from the query centre, which lies between the two
    // radii.
    EXPECT_EQ(Names(world.OverlapCircleAll({2.2f, 2.2f}, 0.45f)), (Names_{"e"}));
    EXPECT_EQ(Names(world.OverlapPointAll({5.25f, 1.5f})), (Names_{"l"}));
    EXPECT_TRUE(world.OverlapPointAll({6.f, 1.5f}).empty());
}

TEST_F(Queries, SeeObjectsMovedByCodeAndTightBounds) {
    GameObject& post = Wall("post", {0.f, 0.f}, {1.f, 2.f});
    GameObject& ball = Ball("ball", {4.f, 0.f}, 0.5f);
    Body(ball).SetGravityScale(0.f);
    post.transform().SetPosition(Vector2{10.f, 10.f});
    ball.transform().SetPosition(Vector2{-10.f, 0.f});
    EXPECT_EQ(Names(world.OverlapCircleAll({10.f, 10.f}, 0.1f)), (Names_{"post"}));
    EXPECT_EQ(Names(world.OverlapCircleAll({-10.f, 0.f}, 0.1f)), (Names_{"ball"}));
    EXPECT_TRUE(world.OverlapCircleAll({0.f, 0.f}, 0.1f).empty());

    post.transform().SetRotation(90.f);
    Bounds2D b = post.GetComponent<Collider2D>()->Bounds();
    // The post is 1 by 2, so a quarter turn swaps its half sizes to 1 and 0.5.
    EXPECT_NEAR(b.center.x, 10.f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1.f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
    Bounds2D c = ball.GetComponent<Collider2D>()->Bounds();
    EXPECT_NEAR(c.extents.x, 0.5f, 1e-6f);
    EXPECT_NEAR(c.center.x, -10.f, 1e-6f);
}

}  // namespace
}  // namespace PhysicsTest
