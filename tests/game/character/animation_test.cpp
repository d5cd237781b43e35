/*
 * Plays clips through the animation graph on a fixed clock and checks blend weights, task
 * completion and clip events at chosen moments. Idle and walk share one pair of weights that
 * cross-fade, while a one-shot clip lies over them with a weight of its own. Requests return
 * tasks, and the tests rely on those tasks completing even when a clip is ignored, replaced or
 * ended by disposal, so that a waiting flow is never stuck. Times given to RunUntil count from the
 * start of the test, so later steps add their own start time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Scripts/GamePlay/Character/AnimationSystem.h"
#include "Scripts/GamePlay/Character/PlayerAnimationEventHandler.h"
#include "animation/AnimationClip.h"
#include "animation/Animator.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "tasks/Task.h"

using Gameplay::Character::AnimationSystem;
using Gameplay::Character::PlayerAnimationEventHandler;

namespace {

// Each call makes a new clip, so tests that play the same clip twice keep the pointer.
std::shared_ptr<Engine::AnimationClip> Clip(const char* name, float length) {
    return std::make_shared<Engine::AnimationClip>(name, length);
}

// One animated character on the fixed 1/60 s clock.
class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        model = Engine::GameObject::Create("Model");
        animator = &model->AddComponent<Engine::Animator>();
        relay = &model->AddComponent<PlayerAnimationEventHandler>();
        // Idle takes locomotion index 0 and walk index 1, the order used in the weight checks.
        graph = std::make_unique<AnimationSystem>(*animator, Clip("idle", 1.f), Clip("walk", 0.8f));
    }
    // Runs frames until `seconds` of game time have passed since the start of the test.
    void RunUntil(double seconds) {
        while (app.Time().time < seconds - 1e-6) app.Step();
    }

    // Members are destroyed in reverse order, so the graph goes first, while the application and
    // its animator still exist.
    Engine::Application app;
    Engine::GameObject* model = nullptr;
    Engine::Animator* animator = nullptr;
    PlayerAnimationEventHandler* relay = nullptr;
    std::unique_ptr<AnimationSystem> graph;
};

}  // namespace

TEST_F(Playback, LocomotionStartsOnIdleAndACrossFadeMovesFromWhereItStands) {
    EXPECT_FLOAT_EQ(graph->LocomotionWeight(0), 1.f);
    EXPECT_FLOAT_EQ(graph->LocomotionWeight(1), 0.f);

    graph->Walk().Forget();
    RunUntil(0.1);
    const float walkPartly = graph->LocomotionWeight(1);
    EXPECT_GT(walkPartly, 0.2f);
    EXPECT_LT(walkPartly, 0.6f);
    EXPECT_NEAR(graph->LocomotionWeight(0) + walkPartly, 1.f, 1e-5f);

    // Taken before the fade starts, because RunUntil expects an absolute time and 0.1 s have
    // already passed.
    const double idleFrom = app.Time().time;
    Engine::Task<> idle = graph->Idle();
    RunUntil(idleFrom + 0.05);
    EXPECT_LT(graph->LocomotionWeight(1), walkPartly) << "the idle fade starts from the partial weights";
    EXPECT_GT(graph->LocomotionWeight(1), 0.f);
    RunUntil(idleFrom + 0.3);
    EXPECT_TRUE(idle.IsSucceeded());
    EXPECT_FLOAT_EQ(graph->LocomotionWeight(0), 1.f);
    EXPECT_FLOAT_EQ(graph->LocomotionWeight(1), 0.f);
}

TEST_F(Playback, OneShotFadesByItsLength) {
    // The expected fades fit a tenth of the length plus offset, at least 0.1 s but at most half
    // the length: 2 s gives 0.2, 0.5 s gives 0.1, 1.5 s gives 0.15 and 0.1 s gives 0.05. With a
    // blend-out the task completes at the end of the clip, without one as soon as the fade-in is
    // over.
    struct Case {
        float length, offset;
        bool blendOut;
        float fade;        // expected fade-in (and fade-out) time
        double doneAfter;  // when the task completes
        bool held;         // still connected afterwards
    } cases[] = {
        {2.f, 0.f, true, 0.2f, 2.0, false},
        {0.5f, 0.f, true, 0.1f, 0.5, false},
        {1.f, 0.5f, false, 0.15f, 0.15, true},  // an enemy's death: L = 1.5
        {0.1f, 0.f, true, 0.05f, 0.1, false},   // a short clip fades over half its length at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clip " << c.length << " offset " << c.offset);
        EXPECT_FLOAT_EQ(AnimationSystem::FadeTime(c.length + c.offset), c.fade);
        // Removes whatever the previous case left connected, such as the held death clip, so every
        // case starts from nothing.
        graph->InterruptOneShot();
        const double t0 = app.Time().time;
        auto clip = Clip("oneShot", c.length);
        Engine::Task<> play = graph->PlayOneShot(clip, c.offset, c.blendOut);
        // Fades of a few frames are too short to look inside.
        if (c.fade >= 0.1f) {
            RunUntil(t0 + c.fade * 0.5);
            EXPECT_GT(graph->OneShotWeight(), 0.f);
            EXPECT_LT(graph->OneShotWeight(), 1.f);
            RunUntil(t0 + c.fade + 2.0 / 60.0);
            EXPECT_FLOAT_EQ(graph->OneShotWeight(), 1.f) << "full weight once faded in";
        }
        // Only the first two cases complete well after their fade-in. For the others there is no
        // clear moment at which the task must still be running.
        if (c.doneAfter > c.fade + 0.1) {
            RunUntil(t0 + c.doneAfter - 2.0 / 60.0);
            EXPECT_FALSE(play.IsDone());
        }
        RunUntil(t0 + c.doneAfter + 3.0 / 60.0);
        EXPECT_TRUE(play.IsSucceeded());
        EXPECT_EQ(graph->HasOneShot(), c.held);
        if (c.held) {
            // For the held case this is 2 s after its start, half a second past length and offset
            // together.
            RunUntil(t0 + c.length + c.offset + 0.5);
            EXPECT_TRUE(graph->HasOneShot()) << "the last pose is held";
            EXPECT_FLOAT_EQ(graph->OneShotWeight(), 1.f);
        }
    }
}

TEST_F(Playback, AnOngoingFadeOutBeginsOnlyAtItsTime) {
    Engine::Task<> play = graph->PlayOneShot(Clip("attack", 2.f), 0.f, true);
    // The fade of a 2 s clip takes 0.2 s, so the fade-out starts at 1.8: 1.75 is just before it,
    // 1.9 halfway through and 2.06 past the end.
    RunUntil(1.75);
    EXPECT_FLOAT_EQ(graph->OneShotWeight(), 1.f);
    RunUntil(1.9);
    EXPECT_GT(graph->OneShotWeight(), 0.f);
    EXPECT_LT(graph->OneShotWeight(), 1.f);
    RunUntil(2.06);
    EXPECT_FALSE(graph->HasOneShot());
    EXPECT_TRUE(play.IsSucceeded());
}

TEST_F(Playback, TheSameClipIsNotRestartedAndAnotherReplacesItAtOnce) {
    auto attack = Clip("attack", 1.f);
    Engine::Task<> first = graph->PlayOneShot(attack, 0.f, true);
    RunUntil(0.5);
    Engine::Task<> again = graph->PlayOneShot(attack, 0.f, true);
    EXPECT_TRUE(again.IsSucceeded()) << "ignored and complete at once";
    EXPECT_FALSE(first.IsDone());

    auto skill = Clip("skill", 1.f);
    Engine::Task<> replacing = graph->PlayOneShot(skill, 0.f, true);
    // No frame has run since the replacement, so the first task is completed within that call and
    // not on a later update.
    EXPECT_TRUE(first.IsSucceeded()) << "an interrupted one-shot completes normally, never canceled";
    EXPECT_EQ(graph->OneShotClip(), skill);
    RunUntil(2.0);
    EXPECT_TRUE(replacing.IsSucceeded());

    auto death = Clip("death", 1.f);
    Engine::Task<> dying = graph->PlayOneShot(death, 0.5f, false);
    RunUntil(2.5);
    EXPECT_TRUE(dying.IsSucceeded());
    // The death task is already complete here, yet its clip is still connected, and that is what
    // counts when a repeat is ignored.
    EXPECT_TRUE(graph->PlayOneShot(death, 0.5f, false).IsSucceeded()) << "a held clip is not restarted either";
    EXPECT_EQ(graph->OneShotClip(), death);
}

TEST_F(Playback, ADeadGraphKeepsItsDeathPose) {
    auto death = Clip("death", 1.f);
    Engine::Task<> dying = graph->PlayOneShot(death, 0.5f, false);
    // The death clip is already playing when the graph is marked dead; from then on a different
    // clip cannot take its place.
    graph->SetDead(true);
    RunUntil(0.5);
    Engine::Task<> skill = graph->PlayOneShot(Clip("skill", 0.6f), 0.f, true);
    // The refused request still returns a completed task, so a flow that awaits the skill goes on.
    EXPECT_TRUE(skill.IsSucceeded());
    EXPECT_EQ(graph->OneShotClip(), death);
    RunUntil(2.0);
    EXPECT_EQ(graph->OneShotClip(), death);
    EXPECT_FLOAT_EQ(graph->OneShotWeight(), 1.f);
}

TEST_F(Playback, InterruptWithNothingPlayingOnlyResetsTheWeights) {
    graph->InterruptOneShot();
    EXPECT_FALSE(graph->HasOneShot());
    EXPECT_FLOAT_EQ(graph->OneShotWeight(), 0.f);
    RunUntil(0.1);
    EXPECT_FLOAT_EQ(graph->LocomotionWeight(0), 1.f);
}

TEST_F(Playback, DisposeEndsEveryFadeBeforeTheGraphGoes) {
    Engine::Task<> walk = graph->Walk();
    Engine::Task<> play = graph->PlayOneShot(Clip("attack", 2.f), 0.f, true);
    RunUntil(0.1);
    graph->Dispose();
    // The walk only has to be over, however it ended, while the one-shot below must count as
    // succeeded.
    EXPECT_TRUE(walk.IsDone());
    EXPECT_TRUE(play.IsSucceeded()) << "an awaiting flow goes on";
    EXPECT_FALSE(graph->IsValid());
    RunUntil(1.0);
    EXPECT_EQ(animator->GraphCount(), 0u);
    // Destroying a graph that is already disposed must work, and the frames after it would expose
    // anything still using it.
    graph.reset();
    app.RunFrames(3);
}

TEST_F(Playback, AClipEventReachesTheRelayUnlessItsClipWasReplacedFirst) {
    int hits = 0;
    relay->OnAttackStarted.Add([&] { ++hits; }).Forget();
    auto attack = Clip("attack", 0.6f);
    // The event carries the name "OnAttackStart", which the relay passes on through its
    // OnAttackStarted.
    attack->AddEvent({0.3f, "OnAttackStart", "", 0.f});

    graph->PlayOneShot(attack, 0.f, true).Forget();
    RunUntil(0.5);
    EXPECT_EQ(hits, 1);

    // The first attack ends at 0.6. Waiting past that lets the same clip start again, as a repeat
    // while it plays would be ignored.
    RunUntil(1.0);
    graph->PlayOneShot(attack, 0.f, true).Forget();
    // Started at 1.0, the second attack would hit at 1.3. It is replaced at 1.1, and running on to
    // 2.0 leaves time for a stray event to show.
    RunUntil(1.1);
    graph->PlayOneShot(Clip("skill", 0.5f), 0.f, true).Forget();
    RunUntil(2.0);
    EXPECT_EQ(hits, 1) << "the interrupted attack's pending hit is gone with it";
}
