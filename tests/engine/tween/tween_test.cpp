/*
 * Runs tweens against a live Application, one fixed 1/60 s frame at a time, and checks values,
 * callbacks and handle state after exact frame counts. TweenTest holds the application and one
 * target object; the tests start tweens through the static Tween functions, advance with Frames()
 * and read the target or a captured variable. A duration times 60 gives its frames, so 0.5 s is
 * 30, and several checks sit on the frame before an end and on the end itself. Flow supplies a
 * bare coroutine for awaiting a tween without the engine's Task type.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <exception>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "tasks/Tasks.h"
#include "tween/Tween.h"
#include "tween/TweenRunner.h"

using namespace Engine;

namespace {

// The smallest coroutine that can co_await: it runs eagerly and can be destroyed while suspended.
struct Flow {
    struct promise_type {
        Flow get_return_object() { return Flow{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        // Not suspending here runs the body inside the call itself, up to its first co_await that
        // really waits.
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the finished frame alive, so Done() can still query it and
        // the destructor can free it. Without this the frame would free itself and the handle
        // would dangle.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit Flow(std::coroutine_handle<promise_type> h) : handle(h) {}
    // The source handle is cleared so that exactly one Flow destroys the frame. Declaring this
    // move also removes the implicit copy, which would destroy it twice.
    Flow(Flow&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    ~Flow() {
        // Destroying a frame that is still suspended is allowed, and it runs the destructors of
        // the objects held in it, including a pending awaiter.
        if (handle) handle.destroy();
    }
    bool Done() const { return handle.done(); }
    std::coroutine_handle<promise_type> handle;
};

class TweenTest : public testing::Test {
protected:
    // Declaration order matters: the application is constructed before the object is created in
    // it, and tr is bound through go. Destruction runs in reverse, so the application goes last.
    Application app;
    GameObject* go = GameObject::Create("target");
    Transform& tr = go->transform();
    // Fixed frames of 1/60 s.
    void Frames(int n) { app.RunFrames(n); }
};

constexpr float kTol = 1e-3f;

}  // namespace

TEST_F(TweenTest, MoveReachesItsEndOnTheLastFrameAndCompletesOnce) {
    int completed = 0;
    Tween t = Tween::Move(tr, {6.f, 0.f, 0.f}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // Half of the 30 frames, so a linear move to 6 stands at 3.
    Frames(15);
    EXPECT_NEAR(tr.Position().x, 3.f, kTol);
    EXPECT_TRUE(t.IsActive());
    Frames(14);
    // Frame 29 is at 6 * 29 / 30 = 5.8, still short of the end.
    EXPECT_LT(tr.Position().x, 6.f);
    Frames(1);
    // Compared exactly: the last frame must leave the end value itself, without interpolation
    // error.
    EXPECT_EQ(tr.Position().x, 6.f);
    EXPECT_FALSE(t.IsActive());
    Frames(10);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CodeThatSetsNoEaseGetsOutQuad) {
    Tween::Move(tr, {4.f, 0.f, 0.f}, 1.f);
    Frames(30);
    // OutQuad at half time is 1 - 0.5^2 = 0.75, where a linear tween would be at 0.5.
    EXPECT_NEAR(tr.Position().x, 4.f * 0.75f, kTol);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
    Tween::LocalMove(tr, {10.f, 0.f, 0.f}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(29);
    EXPECT_EQ(tr.LocalPosition().x, 0.f);
    // Moved during the delay. A start value captured when the tween was made would be 0, and the
    // path would begin from the wrong place.
    tr.SetLocalPosition({4.f, 0.f, 0.f});
    Frames(16);  // the delay ends on frame 30, then 15 frames of tween
    // 15 of 30 frames from 4 towards 10 gives 7. One frame is worth 6 / 30 = 0.2, so the wide
    // tolerance allows the delay's end to be counted one frame differently.
    EXPECT_NEAR(tr.LocalPosition().x, 4.f + 6.f * (15.f / 30.f), 0.25f);
    Frames(20);
    EXPECT_EQ(tr.LocalPosition().x, 10.f);
}

TEST_F(TweenTest, RotateShortestTurnsTheShortWayAndFullTurnsTheWholeAmount) {
    tr.SetRotation(350.f);
    // From 350 to 10 the short way is +20 degrees. The angle is not wrapped on the way, so it
    // passes 360 and ends at 370, not at 10.
    Tween::Rotate(tr, 10.f, 1.f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(tr.Rotation(), 360.f, kTol);
    Frames(30);
    EXPECT_NEAR(tr.Rotation(), 370.f, kTol);

    tr.SetRotation(0.f);
    // Full takes the target as it stands: two whole turns, where the shortest way from 0 to 720
    // would be no turn at all.
    Tween::Rotate(tr, 720.f, 1.f, RotateMode::Full).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(tr.Rotation(), 360.f, kTol);
    Frames(30);
    EXPECT_NEAR(tr.Rotation(), 720.f, kTol);
}

TEST_F(TweenTest, PunchesAndShakesEndExactlyOnTheirStartValue) {
    // A fixed seed makes the random shakes the same on each run.
    Random::Seed(7);
    enum Which { PunchPos, PunchScl, PunchRot, ShakePos, ShakeScl, ShakeRot };
    for (Which w : {PunchPos, PunchScl, PunchRot, ShakePos, ShakeScl, ShakeRot}) {
        const Vector3 pos{1.f, 2.f, 0.f}, scale{1.f, 1.5f, 1.f};
        const float rot = 30.f;
        // All three properties are reset and later compared in each round, so an effect that
        // writes to the wrong property shows up too.
        tr.SetLocalPosition(pos);
        tr.SetLocalScale(scale);
        tr.SetLocalRotation(rot);
        switch (w) {
            case PunchPos: Tween::PunchPosition(tr, {0.5f, 0.5f, 0.f}, 0.5f, 10, 1.f); break;
            case PunchScl: Tween::PunchScale(tr, {0.2f, 0.2f, 0.f}, 0.5f, 10, 1.f); break;
            case PunchRot: Tween::PunchRotation(tr, 20.f, 0.5f, 10, 0.5f); break;
            case ShakePos: Tween::ShakePosition(tr, 0.5f, {0.3f, 0.3f, 0.f}, 10, 90.f, true); break;
            case ShakeScl: Tween::ShakeScale(tr, 0.5f, {0.2f, 0.2f, 0.f}, 10, 90.f, false); break;
            case ShakeRot: Tween::ShakeRotation(tr, 0.5f, 15.f, 10, 90.f, true); break;
        }
        bool moved = false;
        for (int f = 0; f < 29; ++f) {
            Frames(1);
            // Collected over 29 of the 30 frames, because an oscillating effect may pass through
            // its start value on a single frame.
            moved |= tr.LocalPosition() != pos || tr.LocalScale() != scale || tr.LocalRotation() != rot;
        }
        EXPECT_TRUE(moved) << "case " << w;
        Frames(1);
        EXPECT_EQ(Tween::RunningCount(), 0) << "case " << w;
        // Exact equality matters here: an effect that left a small remainder would make its target
        // drift a little further each time it was replayed.
        EXPECT_EQ(tr.LocalPosition(), pos) << "case " << w;
        EXPECT_EQ(tr.LocalScale(), scale) << "case " << w;
        EXPECT_EQ(tr.LocalRotation(), rot) << "case " << w;
    }
}

TEST_F(TweenTest, PunchWithoutElasticityNeverSwingsBehindTheStart) {
    Tween::PunchPosition(tr, {1.f, 0.f, 0.f}, 1.f, 10, 0.f);
    float lowest = 0.f, highest = 0.f;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        // Sampled after each frame with the start at 0, so any swing to the negative side is
        // caught at frame resolution.
        lowest = std::min(lowest, tr.LocalPosition().x);
        highest = std::max(highest, tr.LocalPosition().x);
    }
    EXPECT_GE(lowest, 0.f);
    EXPECT_GT(highest, 0.5f);
}

TEST_F(TweenTest, JumpPeaksAtItsHeightHalfWayThroughEachHop) {
    Tween::Jump(tr, {4.f, 0.f, 0.f}, 2.f, 1, 1.f).SetEase(Ease::Linear);
    Frames(30);
    // Halfway along the ground path, x is 2, and the single hop is at its full height of 2.
    EXPECT_NEAR(tr.Position().x, 2.f, kTol);
    EXPECT_NEAR(tr.Position().y, 2.f, kTol);
    Frames(30);
    EXPECT_EQ(tr.Position(), Vector3(4.f, 0.f, 0.f));

    // This jump starts at x = 4, where the last one ended. Two hops share the one second, so each
    // takes 30 frames and peaks on its 15th.
    Tween::Jump(tr, {0.f, 0.f, 0.f}, 1.f, 2, 1.f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(tr.Position().y, 1.f, kTol);  // apex of the first hop
    Frames(15);
    EXPECT_NEAR(tr.Position().y, 0.f, kTol);  // touching down between the hops
    // The second hop begins at the midpoint of the path from 4 back to 0.
    EXPECT_NEAR(tr.Position().x, 2.f, kTol);
}

TEST_F(TweenTest, RestartLoopsRunTheirCountThenComplete) {
    float value = -1.f;
    int steps = 0, completed = 0;
    // Three cycles of 30 frames each, 90 in all.
    Tween t = Tween::Float(0.f, 1.f, 0.5f, [&](float v) { value = v; })
                  .SetEase(Ease::Linear)
                  .SetLoops(3, LoopType::Restart)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completed; });
    Frames(15);
    EXPECT_NEAR(value, 0.5f, kTol);
    Frames(24);  // 9 frames into the second cycle
    // Frame 39 is 9 / 30 = 0.3 into the second cycle: Restart has jumped back to 0 and not carried
    // on from 1.
    EXPECT_NEAR(value, 0.3f, kTol);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Frames(51);
    EXPECT_EQ(value, 1.f);
    // The last cycle counts as a step as well, so a tween of three loops reports three steps and
    // one completion.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, YoyoPlaysBackAndAnEvenCountEndsAtTheStart) {
    float value = -1.f;
    Tween t = Tween::Float(0.f, 1.f, 0.5f, [&](float v) { value = v; })
                  .SetEase(Ease::Linear)
                  .SetLoops(2, LoopType::Yoyo);
    Frames(30);
    // The first cycle ends at the far value; the second runs from 1 back to 0 over the next 30
    // frames.
    EXPECT_NEAR(value, 1.f, kTol);
    Frames(15);
    EXPECT_NEAR(value, 0.5f, kTol);
    Frames(15);
    EXPECT_EQ(value, 0.f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, InfiniteLoopsKeepGoingUntilKilled) {
    float value = 0.f;
    // A count of -1 loops without end, so this tween goes only when it is killed.
    Tween t = Tween::Float(0.f, 1.f, 0.25f, [&](float v) { value = v; }).SetLoops(-1, LoopType::Yoyo);
    Frames(600);
    EXPECT_TRUE(t.IsActive());
    // A 0.25 s cycle is 15 frames, and 600 / 15 = 40. For a yoyo tween each direction counts as
    // one loop.
    EXPECT_EQ(t.CompletedLoops(), 40);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillLeavesTheValueAndKillWithCompleteJumpsToTheEnd) {
    int completed = 0, killed = 0;
    Tween a = Tween::Move(tr, {10.f, 0.f, 0.f}, 1.f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completed; })
                  .OnKill([&] { ++killed; });
    Frames(30);
    a.Kill();
    EXPECT_NEAR(tr.Position().x, 5.f, kTol);
    Frames(30);
    EXPECT_NEAR(tr.Position().x, 5.f, kTol);
    EXPECT_EQ(completed, 0);
    // A plain kill runs OnKill but not OnComplete.
    EXPECT_EQ(killed, 1);

    Tween b = Tween::Move(tr, {-3.f, 0.f, 0.f}, 1.f).OnComplete([&] { ++completed; });
    b.Kill(true);  // before it ever ran: the start is taken now and the end applied
    EXPECT_EQ(tr.Position().x, -3.f);
    EXPECT_EQ(completed, 1);
    b.Kill(true);  // a dead handle does nothing
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, StaleHandlesDoNotReachATweenThatReusedTheSlot) {
    Tween old = Tween::Delay(0.1f);
    // The delay takes 6 frames; after 10 it has ended and given its slot back.
    Frames(10);
    ASSERT_FALSE(old.IsActive());
    float value = 0.f;
    Tween fresh = Tween::Float(0.f, 1.f, 1.f, [&](float v) { value = v; });
    EXPECT_EQ(fresh.Index(), old.Index());  // the slot is reused ...
    old.Kill();
    // Setters on a dead handle still return something to chain on but change nothing, so fresh
    // keeps its own settings below.
    old.SetLoops(5).SetDelay(3.f);
    EXPECT_TRUE(fresh.IsActive());  // ... but the old handle cannot touch it
    EXPECT_EQ(fresh.Duration(), 1.f);
    // A dead handle reports -1, which cannot be mistaken for the elapsed time of a running tween.
    EXPECT_EQ(old.Elapsed(), -1.f);
}

TEST_F(TweenTest, KillAllStopsEveryTweenOfOneTargetOnly) {
    GameObject* other = GameObject::Create("other");
    Tween::Move(tr, {1.f, 0.f, 0.f}, 1.f);
    Tween::Scale(tr, 2.f, 1.f);
    int floatsDone = 0;
    // A Float tween has no object of its own, so SetTarget ties it to one. Naming the GameObject
    // here and its Transform in KillAll below reaches the same group.
    Tween::Float(0.f, 1.f, 1.f, [](float) {}).SetTarget(*go).OnComplete([&] { ++floatsDone; });
    Tween keep = Tween::Move(other->transform(), {1.f, 0.f, 0.f}, 1.f);
    Frames(5);
    // The move, the scale and the targeted float make 3. Passing true applies their end values and
    // runs their completions before returning.
    EXPECT_EQ(Tween::KillAll(tr, true), 3);
    EXPECT_EQ(tr.Position().x, 1.f);
    EXPECT_EQ(tr.LocalScale(), Vector3(2.f, 2.f, 2.f));
    EXPECT_EQ(floatsDone, 1);
    EXPECT_TRUE(keep.IsActive());
    EXPECT_EQ(Tween::KillAll(*go), 0);
}

TEST_F(TweenTest, ATweenOnAnInactiveObjectRuns) {
    go->SetActive(false);
    Tween::Move(tr, {2.f, 0.f, 0.f}, 0.2f);
    Frames(12);
    EXPECT_EQ(tr.Position().x, 2.f);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsWithoutCompleting) {
    int completed = 0, killed = 0;
    Tween t = Tween::Move(tr, {2.f, 0.f, 0.f}, 1.f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Frames(5);
    GameObject::Destroy(go);
    // One frame lets the destruction take effect. The checks that follow use the handle and
    // counters, since tr refers to an object that is gone.
    Frames(1);
    Frames(120);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    // Asking for completion on the dead handle must not run OnComplete late.
    t.Kill(true);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, UpdateModesFollowTheirClocks) {
    float scaled = 0.f, unscaled = 0.f, physics = 0.f;
    Tween::Float(0.f, 1.f, 1.f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween::Float(0.f, 1.f, 1.f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Unscaled);
    Tween::Float(0.f, 1.f, 1.f, [&](float v) { physics = v; }).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Physics);
    Frames(3);  // 0.05 s: two physics steps of 0.02 s
    EXPECT_NEAR(scaled, 0.05f, kTol);
    EXPECT_NEAR(unscaled, 0.05f, kTol);
    // Three frames are 0.05 s, which holds two whole steps of 0.02 s; the remaining 0.01 s has not
    // reached the physics tween.
    EXPECT_NEAR(physics, 0.04f, kTol);
    Time::SetTimeScale(0.f);
    Frames(30);
    EXPECT_NEAR(scaled, 0.05f, kTol);
    EXPECT_NEAR(physics, 0.04f, kTol);
    // At time scale 0 only the unscaled clock moves on: 0.05 + 30 / 60 = 0.55.
    EXPECT_NEAR(unscaled, 0.55f, kTol);
}

TEST_F(TweenTest, ACompletionCallbackCanChainTheNextTween) {
    tr.SetLocalScale({0.05f, 0.05f, 0.05f});
    // The callback adds a tween while the runner is still finishing another. The punch must also
    // find the final scale in place, because that is the value it returns to.
    Tween::Scale(tr, 1.f, 0.2f).OnComplete([this] { Tween::PunchScale(tr, {0.2f, 0.2f, 0.f}, 0.5f, 10, 1.f); });
    Frames(12);
    EXPECT_EQ(tr.LocalScale(), Vector3::One());
    // Only the punch is counted: the finished scale tween is already gone, and the new one has not
    // altered the scale on this frame.
    EXPECT_EQ(Tween::RunningCount(), 1);
    Frames(5);
    EXPECT_NE(tr.LocalScale(), Vector3::One());
    Frames(30);
    EXPECT_EQ(tr.LocalScale(), Vector3::One());
    EXPECT_EQ(Tween::RunningCount(), 0);
}

TEST_F(TweenTest, AwaitingResumesOnCompletionOrKillAndSurvivesADestroyedWaiter) {
    int resumed = 0;
    bool lastResult = false;
    // The captures live in the lambda object and not in the coroutine frame, so the lambda must
    // outlive each Flow it makes. The tween handle is a by-value parameter and is stored in the
    // frame.
    auto waitFor = [&](Tween t) -> Flow {
        lastResult = co_await t;
        ++resumed;
    };
    Tween a = Tween::Delay(0.25f);
    Flow fa = waitFor(a);
    Frames(14);
    EXPECT_EQ(resumed, 0);
    Frames(1);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(lastResult);
    EXPECT_TRUE(fa.Done());

    Tween b = Tween::Delay(1.f);
    Flow fb = waitFor(b);
    b.Kill();
    // No frame has run since Kill(), so the waiter was resumed inside that call, with false for a
    // tween that did not complete.
    EXPECT_EQ(resumed, 2);
    EXPECT_FALSE(lastResult);

    // A waiter destroyed while suspended must never be resumed.
    Tween c = Tween::Delay(0.1f);
    {
        // The Flow goes out of scope at once and destroys the suspended frame, while the tween
        // keeps running and finishes during the frames below.
        Flow fc = waitFor(c);
    }
    Frames(10);
    EXPECT_EQ(resumed, 2);

    // Awaiting a finished tween does not suspend.
    Flow fd = waitFor(a);
    EXPECT_EQ(resumed, 3);
    EXPECT_TRUE(fd.Done());
}

TEST_F(TweenTest, EngineTasksAwaitTweensAndTheirCompletionTasks) {
    int resumed = 0;
    std::vector<bool> results;
    auto waitFor = [&](Tween t) -> Task<> {
        results.push_back(co_await t);
        ++resumed;
    };
    Tween a = Tween::Move(tr, {1.f, 0.f, 0.f}, 0.1f);
    Task<> ta = waitFor(a);
    Tween b = Tween::Delay(1.f);
    Task<> tb = waitFor(b);
    Frames(6);
    EXPECT_TRUE(ta.IsSucceeded());
    EXPECT_EQ(results, std::vector<bool>{true});
    b.Kill();
    // The killed tween's task is checked after one more frame, unlike the Flow waiter above, which
    // is checked right after Kill().
    Frames(1);
    EXPECT_TRUE(tb.IsSucceeded());
    EXPECT_EQ(results, (std::vector<bool>{true, false}));

    // The completion task composes with the task library: a canceled wait leaves the tween running.
    CancellationTokenSource source;
    Tween c = Tween::Delay(1.f);
    auto cancellable = [&](Tween t, CancellationToken token) -> Task<bool> {
        // The token cancels the wait and not the tween: tc ends as canceled while c stays active.
        co_return co_await t.AwaitCompletion().WithCancellation(token);
    };
    Task<bool> tc = cancellable(c, source.Token());
    source.Cancel();
    Frames(1);
    EXPECT_TRUE(tc.IsCanceled());
    EXPECT_TRUE(c.IsActive());
    // A default handle refers to no tween, so its completion task is already done and awaiting it
    // cannot hang.
    EXPECT_TRUE(Tween().AwaitCompletion().IsSucceeded());
}

TEST_F(TweenTest, AnUntargetedTweenMadeByASceneEndsWithThatScene) {
    app.Scenes().RegisterBuiltInScene("Next", [](Scene&) {});
    Scene& first = app.Scenes().ActiveScene();
    int writes = 0;
    Tween owned, targeted, global;
    {
        Application::OwnerScope scope(app, &first);  // as if made in one of the scene's callbacks
        owned = Tween::Float(0.f, 1.f, 5.f, [&](float) { ++writes; });
        // This object outlives the scene that is current when it is made, which separates the
        // lifetime of the tween's target from that of its maker.
        GameObject* keeper = GameObject::Create("keeper");
        GameObject::DontDestroyOnLoad(keeper);
        targeted = Tween::Move(keeper->transform(), {1.f, 0.f, 0.f}, 5.f);
    }
    // Made outside the scope, so it has neither an owning scene nor a target to end it.
    global = Tween::Delay(5.f);
    app.Scenes().LoadScene("Next", SceneSource::BuiltIn);
    app.RunFrames(3);
    EXPECT_FALSE(owned.IsActive());
    EXPECT_TRUE(targeted.IsActive());  // its target lives on, so it does too
    EXPECT_TRUE(global.IsActive());
    // The count is taken after the scene change; further writes would mean the owned tween still
    // ran.
    int seen = writes;
    app.RunFrames(3);
    EXPECT_EQ(writes, seen);
}

TEST_F(TweenTest, CallbacksRunUnderTheSceneThatMadeTheTween) {
    Scene* scene = &app.Scenes().ActiveScene();
    std::vector<Scene*> owners;
    {
        Application::OwnerScope scope(app, scene);
        Tween::Move(tr, {1.f, 0.f, 0.f}, 0.05f).OnComplete([&] { owners.push_back(app.CurrentOwner()); });
    }
    // This one is made with no owner, and its callback must see none, even though it finishes on
    // the same frame as the tween above.
    Tween::Delay(0.05f).OnComplete([&] { owners.push_back(app.CurrentOwner()); });
    Frames(3);
    // Both end on frame 3, so this also relies on callbacks running in the order the tweens were
    // made.
    EXPECT_EQ(owners, (std::vector<Scene*>{scene, nullptr}));
}
