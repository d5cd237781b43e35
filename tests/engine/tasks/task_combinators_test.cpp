/*
 * Checks how tasks combine: the outcome and timing of WhenAll and WhenAny, what awaiting a failed
 * task does to the awaiter, and when a fault is logged. A table drives the combinators through one
 * test that counts the frames each takes. The log capture of the fixture is the second witness: a
 * fault that somebody observed must leave no error there, and one that nobody observed must leave
 * one. The last test completes tasks by hand through a completion source.
 */
#include <functional>

#include "TaskTestSupport.h"

namespace TaskTests {
namespace {

using TaskCombinators = TaskFixture;

// Reading Exception() also counts as observing the fault, so it is not logged later as lost.
std::string FaultMessage(const TaskBase& task) { return detail::DescribeException(task.Exception()); }

struct CombinatorCase {
    const char* name;
    std::function<Task<>()> make;
    int doneInFrame;  // 0-based; -1: done before the first frame
    TaskStatus status;
    const char* fault;
};

// Gives WhenAny the Task<> type the table needs. The winner's fault or cancellation is rethrown
// here and becomes the outcome of this wrapper.
Task<> AnyAsVoid(Task<size_t> any) { co_await any; }

const CombinatorCase kCases[] = {
    {"all succeed", [] { return WhenAll(ValueAfterFrames(3, 1), ValueAfterFrames(1, 2)); }, 2, TaskStatus::Succeeded, ""},
    {"all waits for every task after a fault",
     [] { return WhenAll(FailAfterFrames(1, "boom"), ValueAfterFrames(4, 0)); }, 3, TaskStatus::Faulted, "boom"},
    {"all reports the first fault in list order",
     [] { return WhenAll(FailAfterFrames(3, "late"), FailAfterFrames(1, "early")); }, 2, TaskStatus::Faulted, "late"},
    {"all: a fault outranks a cancellation",
     [] { return WhenAll(CancelAfterFrames(1), FailAfterFrames(2, "boom")); }, 1, TaskStatus::Faulted, "boom"},
    {"all canceled", [] { return WhenAll(CancelAfterFrames(1), ValueAfterFrames(2, 0)); }, 1, TaskStatus::Canceled, ""},
    {"all of nothing", [] { return WhenAll(std::vector<TaskBase>{}); }, -1, TaskStatus::Succeeded, ""},
    {"any: the first to end wins",
     [] { return AnyAsVoid(WhenAny(ValueAfterFrames(5, 1), ValueAfterFrames(2, 2))); }, 1, TaskStatus::Succeeded, ""},
    {"any: a faulted winner rethrows",
     [] { return AnyAsVoid(WhenAny(Never(), FailAfterFrames(2, "winner"))); }, 1, TaskStatus::Faulted, "winner"},
    {"any: a canceled winner cancels", [] { return AnyAsVoid(WhenAny(CancelAfterFrames(1), Never())); }, 0,
     TaskStatus::Canceled, ""},
    {"any: a completed task wins at once", [] { return AnyAsVoid(WhenAny(Never(), Task<int>::FromResult(1))); }, -1,
     TaskStatus::Succeeded, ""},
};

TEST_F(TaskCombinators, OutcomesAndTimings) {
    for (const CombinatorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        int start = static_cast<int>(app.Time().frameCount);
        Task<> task = c.make();
        int frames = 0;
        // The limit turns a combinator that never completes into a failed assertion instead of a
        // hang.
        while (!task.IsDone() && frames < 20) {
            app.Step();
            ++frames;
        }
        ASSERT_TRUE(task.IsDone());
        // The number of steps less one is the 0-based frame. WhenAll over waits of 3 and 1 frames
        // takes 3 steps, which gives 2; a task done on return takes none, which gives -1.
        EXPECT_EQ(start + frames - 1, start + c.doneInFrame);
        EXPECT_EQ(TaskStatusName(task.Status()), std::string(TaskStatusName(c.status)));
        if (c.status == TaskStatus::Faulted) {
            EXPECT_EQ(FaultMessage(task), c.fault);
        }
        // Losers such as Never() are still pending and must not run on into the next case.
        scheduler.DestroyAllTasks();
    }
    // Every other fault was observed by the combinators: nothing is reported as lost.
    EXPECT_EQ(logs.Count(LogLevel::Error), 0u) << (logs.Entries().empty() ? "" : logs.Entries().front().message);
}

// The tasks finish in another order than they are listed: the third is complete from the start,
// the second ends after one frame and the first after three.
TEST_F(TaskCombinators, WhenAllCollectsResultsInListOrder) {
    Task<std::vector<int>> all =
        WhenAll(std::vector<Task<int>>{ValueAfterFrames(3, 1), ValueAfterFrames(1, 2), Task<int>::FromResult(3)});
    ASSERT_TRUE(RunUntil([&] { return all.IsDone(); }));
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TaskCombinators, WhenAnyLosersAreHarmless) {
    Task<size_t> any = WhenAny(FailAfterFrames(5, "loser fault"), CancelAfterFrames(4), ValueAfterFrames(1, 0));
    ASSERT_TRUE(RunUntil([&] { return any.IsDone(); }));
    // The result is the winner's index in the argument list, not its value: the third task ends
    // first.
    EXPECT_EQ(any.Result(), 2u);
    any = {};
    // Ten frames go past the losers' ends at 4 and 5 frames, so their cancellation and fault both
    // happen after the winner is known.
    app.RunFrames(10);
    EXPECT_EQ(scheduler.LiveTaskCount(), 0u);
    EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
}

Task<std::string> CatchFault(Task<> inner) {
    try {
        co_await inner;
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return "nothing";
}

// The flag stays false when the inner task fails or is canceled, because the exception leaves
// before the assignment.
Task<> AwaitAndContinue(Task<> inner, bool& continued) {
    co_await inner;
    continued = true;
}

TEST_F(TaskCombinators, AwaitingRethrowsFaultsAndPropagatesCancellation) {
    Task<std::string> caught = CatchFault(FailAfterFrames(1, "boom"));
    bool afterFault = false, afterCancel = false;
    Task<> chained = AwaitAndContinue(FailAfterFrames(1, "deep"), afterFault);
    Task<> canceled = AwaitAndContinue(CancelAfterFrames(1), afterCancel);
    app.RunFrames(2);
    EXPECT_EQ(caught.Result(), "caught boom");
    EXPECT_TRUE(chained.IsFaulted());
    EXPECT_EQ(FaultMessage(chained), "deep");
    EXPECT_FALSE(afterFault);
    EXPECT_TRUE(canceled.IsCanceled());
    EXPECT_FALSE(afterCancel);
    // Asking a canceled task for its result throws, even for a task without a value.
    EXPECT_THROW(canceled.Result(), OperationCanceled);
    // An unobserved fault is logged when its last handle goes, so the handles are released before
    // the log is checked.
    caught = {};
    chained = {};
    canceled = {};
    EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
}

TEST_F(TaskCombinators, FaultsAreNeverSilentlyLost) {
    // Forget: logged when the fault happens.
    FailAfterFrames(2, "forgotten fault").Forget();
    // A cancellation is not a fault: it ends in the first step and must log nothing. The forgotten
    // fault follows in the second.
    CancelAfterFrames(1).Forget();
    app.Step();
    EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
    app.Step();
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Task faulted: forgotten fault"));

    // A handle dropped while pending: logged when it faults.
    logs.Clear();
    { Task<> dropped = FailAfterFrames(1, "dropped fault"); }
    app.Step();
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Unobserved task fault: dropped fault"));

    // A handle kept but never looked at: logged when it goes.
    logs.Clear();
    {
        Task<> kept = FailAfterFrames(1, "kept fault");
        app.Step();
        // The fault has happened, but while the handle lives somebody could still look at it.
        EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
    }
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Unobserved task fault: kept fault"));

    // Observed once: never logged.
    logs.Clear();
    {
        Task<> seen = FailAfterFrames(1, "seen fault");
        app.Step();
        // This read observes the fault, so neither Forget nor the end of the handle reports it.
        EXPECT_TRUE(seen.Exception());
        seen.Forget();
    }
    EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
}

TEST_F(TaskCombinators, CompletionSourceBridgesCallbacks) {
    bool continued = false;
    Task<> waiting;
    {
        TaskCompletionSource<> source;
        waiting = AwaitAndContinue(source.GetTask(), continued);
        EXPECT_TRUE(source.TrySetResult());
        // The first completion stands, and later attempts are refused.
        EXPECT_FALSE(source.TrySetCanceled());
    }
    // The awaiter was resumed by TrySetResult itself, without a frame in between.
    EXPECT_TRUE(continued);
    // A source destroyed before completing cancels its task rather than hanging its awaiters.
    continued = false;
    {
        TaskCompletionSource<> broken;
        waiting = AwaitAndContinue(broken.GetTask(), continued);
    }
    EXPECT_TRUE(waiting.IsCanceled());
    EXPECT_FALSE(continued);
}

}  // namespace
}  // namespace TaskTests
