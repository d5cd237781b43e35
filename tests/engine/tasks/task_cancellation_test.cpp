/*
 * Checks what canceling a token does to tasks that wait on it. WaitOn wraps a small wait coroutine
 * and records whether control came back from it; the kWaits table puts different kinds of wait
 * through the same two tests. Status is read right after Cancel(), before another frame is
 * stepped, which shows that cancellation takes effect inside that call. The remaining tests cover
 * catching the cancellation, linked sources, registrations and disposed sources.
 */
#include <functional>

#include "TaskTestSupport.h"

namespace TaskTests {
namespace {

using TaskCancellation = TaskFixture;

// Sets the flag only if the inner task ends normally, since a cancellation leaves the co_await as
// an exception. The flag is held by reference and must outlive the task.
Task<> WaitOn(std::function<Task<>(CancellationToken)> make, CancellationToken token, bool& continued) {
    co_await make(token);
    continued = true;
}

// Ten seconds or a hundred frames is far longer than the three frames the cancellation test steps,
// so these waits can't end by themselves there.
Task<> DelayWait(CancellationToken t) { co_await Delay(10, t); }
Task<> UnscaledWait(CancellationToken t) { co_await Delay(10, TimeKind::Unscaled, t); }
Task<> FramesWait(CancellationToken t) { co_await Frames(100, t); }
Task<> StepWait(CancellationToken t) { co_await PhysicsStep(t); }
Task<> EndWait(CancellationToken t) { co_await EndOfFrame(t); }
Task<> UpdateWait(CancellationToken t) { co_await Yield(FramePhase::Update, t); }
Task<> UntilWait(CancellationToken t) {
    // The condition is never true, which leaves the token as the one way out.
    co_await WaitUntil([] { return false; }, t);
}
Task<> UntilStepWait(CancellationToken t) {
    co_await WaitUntil([] { return false; }, PollTiming::EveryPhysicsStep, t);
}
// The token ends the wait for Never(), not Never() itself, which stays alive until the scheduler
// destroys it.
Task<> TaskWait(CancellationToken t) { co_await Never().WithCancellation(t); }

struct WaitCase {
    const char* name;
    Task<> (*make)(CancellationToken);
};

const WaitCase kWaits[] = {
    {"scaled delay", DelayWait},       {"unscaled delay", UnscaledWait}, {"frames", FramesWait},
    {"physics step", StepWait},        {"end of frame", EndWait},        {"yield", UpdateWait},
    {"wait-until per frame", UntilWait}, {"wait-until per step", UntilStepWait}, {"another task", TaskWait},
};

TEST_F(TaskCancellation, CancelingAnyWaitEndsItsTaskAsCanceledAtOnce) {
    for (const WaitCase& c : kWaits) {
        SCOPED_TRACE(c.name);
        CancellationTokenSource source;
        bool continued = false;
        Task<> task = WaitOn(c.make, source.Token(), continued);
        // The task has already run up to its wait, so the cancellation below hits a suspended
        // coroutine.
        ASSERT_EQ(task.Status(), TaskStatus::Pending);
        source.Cancel();
        EXPECT_TRUE(task.IsCanceled());
        EXPECT_FALSE(continued);
        scheduler.DestroyAllTasks();  // the Never() behind "another task"
        EXPECT_EQ(scheduler.PendingTimerCount(), 0u);
        EXPECT_EQ(scheduler.LiveTaskCount(), 0u);
        // A resumption left in a queue would show up in these frames.
        app.RunFrames(3);
        EXPECT_FALSE(continued);
    }
}

TEST_F(TaskCancellation, AnAlreadyCanceledTokenEndsTheWaitWithoutSuspending) {
    for (const WaitCase& c : kWaits) {
        SCOPED_TRACE(c.name);
        CancellationTokenSource source;
        source.Cancel();
        bool continued = false;
        Task<> task = WaitOn(c.make, source.Token(), continued);
        // No frame is stepped before this check: the task has to be over when WaitOn returns.
        EXPECT_TRUE(task.IsCanceled());
        EXPECT_FALSE(continued);
        scheduler.DestroyAllTasks();
    }
}

Task<> CatchCancel(CancellationToken token, bool& caught, bool& finished) {
    try {
        co_await Delay(10, token);
    } catch (const OperationCanceled&) {
        caught = true;
    }
    // Waits without the token, as the canceled one would end this wait as well.
    co_await NextFrame();
    finished = true;
}

TEST_F(TaskCancellation, ATaskMayCatchTheCancellationAndGoOn) {
    CancellationTokenSource source;
    bool caught = false, finished = false;
    Task<> task = CatchCancel(source.Token(), caught, finished);
    source.Cancel();
    // The handler ran inside Cancel(); the rest of the coroutine needs one more frame.
    EXPECT_TRUE(caught);
    EXPECT_FALSE(finished);
    app.Step();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(task.IsSucceeded());
}

// One canceled parent is enough: b cancels the linked source while a stays untouched. The source
// disposed beforehand no longer follows b, and its token can't be canceled at all.
TEST_F(TaskCancellation, LinkedSourcesFollowAnyParentUntilDisposed) {
    CancellationTokenSource a, b;
    auto linked = CancellationTokenSource::CreateLinked({a.Token(), b.Token()});
    auto unhooked = CancellationTokenSource::CreateLinked({b.Token()});
    unhooked.Dispose();
    bool continued = false;
    Task<> task = WaitOn(DelayWait, linked.Token(), continued);
    b.Cancel();
    EXPECT_TRUE(linked.IsCancellationRequested());
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(unhooked.IsCancellationRequested());
    EXPECT_FALSE(unhooked.Token().CanBeCanceled());

    CancellationTokenSource canceledParent;
    canceledParent.Cancel();
    // A parent canceled before the link is made counts too, so the new source starts out canceled.
    EXPECT_TRUE(CancellationTokenSource::CreateLinked({a.Token(), canceledParent.Token()}).IsCancellationRequested());
}

TEST_F(TaskCancellation, RegistrationsRunOnceAndEndWhenDisposed) {
    CancellationTokenSource source;
    int kept = 0, dropped = 0, late = 0;
    auto keep = source.Token().Register([&] { ++kept; });
    auto drop = source.Token().Register([&] { ++dropped; });
    drop.Dispose();
    source.Cancel();
    // The second call must not run the callback again, so kept stays at 1.
    source.Cancel();
    auto after = source.Token().Register([&] { ++late; });
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(late, 1);  // runs at once on a canceled token
    EXPECT_FALSE(after.IsActive());
}

TEST_F(TaskCancellation, DisposingASourceLetsItsWaitsFinishNormally) {
    bool continued = false;
    Task<> task;
    {
        CancellationTokenSource source;
        task = WaitOn(FramesWait, source.Token(), continued);
    }  // disposed, not canceled
    // The wait takes 100 frames, so the limit of 200 leaves room and still stops a hang.
    ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }, 200));
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_TRUE(continued);
}

}  // namespace
}  // namespace TaskTests
