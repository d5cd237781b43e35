/*
 * Moves an agent across the plane and checks its speed, arrival, stopping and rotation by counting
 * frames of 1/60 s. Without a rigidbody the agent moves its object's transform every frame; with
 * one it moves the body in the physics steps of 0.02 s. The fixture creates one object with an
 * agent, and tests that need physics add the body and collider themselves. A last test fills the
 * agent's fields from JSON through the component registry.
 */
#include <gtest/gtest.h>

#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "nav/NavAgent.h"
#include "physics/BoxCollider2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"
#include "serialization/Json.h"

using namespace Engine;

namespace {

class NavTest : public testing::Test {
protected:
    Application app;
    GameObject* enemy = GameObject::Create("enemy");
    NavAgent& agent = enemy->AddComponent<NavAgent>();

    // Frames until the agent reports arrival (or the limit).
    int FramesToArrive(int limit = 1000) {
        // Runs a frame before each check, so the result includes the frame of arrival and is at
        // least 1. The -1 for an agent that does not arrive cannot match an expected count.
        for (int f = 1; f <= limit; ++f) {
            app.RunFrames(1);
            if (agent.HasReachedDestination()) return f;
        }
        return -1;
    }
};

}  // namespace

TEST_F(NavTest, WalksAtItsSpeedAndStopsAtTheStoppingDistance) {
    agent.speed = 3.f;
    agent.stoppingDistance = 1.f;
    agent.updateRotation = false;
    EXPECT_FALSE(agent.HasReachedDestination());  // no destination yet
    ASSERT_TRUE(agent.SetDestination({5.f, 0.f, 7.f}));
    // The distance is measured in the plane: with the z of 7 included it would be about 8.6
    // instead of 5.
    EXPECT_NEAR(agent.RemainingDistance(), 5.f, 1e-5f);
    // 4 units at 3 units per second: 1.333 s, 80 frames of 1/60 s.
    EXPECT_EQ(FramesToArrive(), 80);
    EXPECT_NEAR(enemy->transform().Position().x, 4.f, 1e-3f);
    EXPECT_NEAR(agent.RemainingDistance(), 1.f, 1e-3f);
    // Further frames must not let the agent creep into the stopping distance.
    app.RunFrames(30);
    EXPECT_NEAR(enemy->transform().Position().x, 4.f, 1e-3f);
    EXPECT_EQ(agent.Velocity(), Vector2());
    EXPECT_EQ(enemy->transform().Rotation(), 0.f);
}

TEST_F(NavTest, TheStoppedFlagHoldsTheAgentAndRotationFollowsTheWalkWhenAsked) {
    agent.speed = 6.f;
    agent.SetDestination({0.f, 6.f, 0.f});
    app.RunFrames(10);
    // 10 frames at 6 units per second are 10 / 60 * 6 = 1 unit. The walk goes straight up, which
    // is a rotation of 90 degrees measured from the x axis.
    EXPECT_NEAR(enemy->transform().Position().y, 1.f, 1e-4f);
    EXPECT_NEAR(agent.Velocity().y, 6.f, 1e-3f);
    EXPECT_NEAR(enemy->transform().Rotation(), 90.f, 1e-3f);
    agent.SetStopped(true);
    app.RunFrames(10);
    EXPECT_NEAR(enemy->transform().Position().y, 1.f, 1e-4f);
    EXPECT_FALSE(agent.HasReachedDestination());
    agent.SetStopped(false);
    // The destination survived the stop: the 5 units left at 0.1 per frame take 50 frames.
    EXPECT_EQ(FramesToArrive(), 50);
}

TEST_F(NavTest, AnInactiveAgentTakesNoDestinationAndDisablingForgetsIt) {
    agent.SetDestination({3.f, 0.f, 0.f});
    // Deactivating drops the path at once, and a new destination is refused with false. Activating
    // again starts with no path, so the agent stays at 0.
    enemy->SetActive(false);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.SetDestination({3.f, 0.f, 0.f}));
    enemy->SetActive(true);
    app.RunFrames(5);
    EXPECT_EQ(enemy->transform().Position().x, 0.f);
}

TEST_F(NavTest, WithABodyItMovesTheBodyInThePhysicsStepAndPushesWhatItMeets) {
    // Without gravity the crate moves only when the agent pushes it.
    app.GetService<PhysicsWorld>().SetGravity({0.f, 0.f});
    auto& body = enemy->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    enemy->AddComponent<BoxCollider2D>();
    GameObject* crate = GameObject::Create("crate");
    crate->transform().SetPosition({2.f, 0.f, 0.f});
    crate->AddComponent<Rigidbody2D>();
    crate->AddComponent<BoxCollider2D>();

    agent.speed = 2.f;
    agent.stoppingDistance = 0.5f;
    agent.updateRotation = false;
    agent.SetDestination({4.f, 0.f, 0.f});
    // 3.5 units at 2 units per second in 0.02 s steps: 88 steps, 5 steps every 6 frames.
    int frames = FramesToArrive();
    // 88 steps at 5 steps per 6 frames are 105.6 frames, so the agent arrives in frame 106.
    EXPECT_EQ(frames, 106);
    EXPECT_NEAR(body.Position().x, 3.5f, 1e-3f);
    EXPECT_NEAR(enemy->transform().Position().x, 3.5f, 1e-3f);
    EXPECT_GT(crate->transform().Position().x, 4.f);  // shoved ahead of the agent
}

// Warp places a body the agent uses at once and moves the transform otherwise, which shows
// which one it took.
TEST_F(NavTest, ItUsesTheBodyTheObjectHasNowWhetherAddedLateOrDestroyed) {
    app.GetService<PhysicsWorld>().SetGravity({0.f, 0.f});
    app.RunFrames(2);  // walked without a body first
    auto& body = enemy->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    enemy->AddComponent<BoxCollider2D>();
    // The new body joins the physics world when a frame runs, and Warp can place it only after
    // that.
    app.RunFrames(1);
    ASSERT_TRUE(body.IsInWorld());
    agent.Warp({1.f, 0.f, 0.f});
    EXPECT_NEAR(body.Position().x, 1.f, 1e-5f);

    // The reference to the body must not be used after this. The next Warp comes before any frame
    // has run, so the agent has to notice the missing body at once and fall back to the transform.
    GameObject::Destroy(&body);
    agent.Warp({2.f, 0.f, 0.f});
    EXPECT_NEAR(enemy->transform().Position().x, 2.f, 1e-5f);
    app.RunFrames(1);
    agent.SetDestination({3.f, 0.f, 0.f});
    app.RunFrames(1);
    EXPECT_GT(enemy->transform().Position().x, 2.f);
}

TEST(NavAgentContent, TemplatesSetItsFieldsByName) {
    const ComponentRegistry::Entry* entry = ComponentRegistry::Find("NavAgent");
    ASSERT_NE(entry, nullptr);
    // The component is created by its registered name and without a game object, which is enough
    // for reading fields.
    auto component = entry->create();
    Json fields = Json::parse(R"({"speed": 1.25, "stoppingDistance": 0.75, "updateRotation": false})");
    ReadState state({}, true);
    entry->read(fields, *component, state);
    auto& agent = dynamic_cast<NavAgent&>(*component);
    EXPECT_EQ(agent.speed, 1.25f);
    EXPECT_EQ(agent.stoppingDistance, 0.75f);
    EXPECT_FALSE(agent.updateRotation);
    ReadState check({}, false);
    // A value of the wrong type is an error and is not skipped or converted.
    EXPECT_ANY_THROW(entry->read(Json::parse(R"({"speed": "fast"})"), *component, check));
}
