/*
 * Checks in which frame and phase each kind of wait resumes. Small coroutines wait once or twice
 * and then store a Mark; a table gives the expected mark for several time scales, and one test
 * runs every row in a fresh application. Further tests log component callbacks and continuations
 * together to fix their order within a frame, start a delay from inside Update, and show that a
 * task runs eagerly up to its first real suspension.
 */
#include <functional>

#include "TaskTestSupport.h"

namespace TaskTests {
namespace {

// The mark is written after the wait and through a reference, so the caller's Mark must outlive
// the task.
Task<> AfterDelay(Application& app, Mark& out, double seconds, TimeKind kind) {
    co_await Delay(seconds, kind);
    out = Now(app);
}

// Two halves of a second have to end where one whole second would: 60 frames, so frame 59. A frame
// lost between the two delays would show as a later one.
Task<> AfterTwoDelays(Application& app, Mark& out) {
    co_await Delay(0.5);
    co_await Delay(0.5);
    out = Now(app);
}

// 100 ms are 6 frames of 1/60 s, so the continuation runs in frame 5.
Task<> AfterDelayMs(Application& app, Mark& out, int64_t ms) {
    co_await DelayMs(ms);
    out = Now(app);
}

Task<> AfterFrames(Application& app, Mark& out, int frames) {
    co_await Frames(frames);
    out = Now(app);
}

Task<> AfterPhase(Application& app, Mark& out, FramePhase phase) {
    co_await Yield(phase);
    out = Now(app);
}

Task<> AfterPhysicsStep(Application& app, Mark& out) {
    co_await PhysicsStep();
    out = Now(app);
}

Task<> AfterEndOfFrame(Application& app, Mark& out) {
    co_await EndOfFrame();
    out = Now(app);
}

// The frame count is 0-based like the table, so waiting for 10 ends in frame 10, whereas a wait of
// 10 frames would end in frame 9.
Task<> AfterFrameCount(Application& app, Mark& out, uint64_t frame) {
    co_await WaitUntil([&app, frame] { return app.Time().frameCount >= frame; });
    out = Now(app);
}

// The small slack keeps rounding in the summed 0.02 s steps from costing an extra step.
Task<> AfterFixedTime(Application& app, Mark& out, double fixedTime) {
    co_await WaitUntil([&app, fixedTime] { return app.Time().fixedTime >= fixedTime - 1e-6; }, PollTiming::EveryPhysicsStep);
    out = Now(app);
}

// One row of the table. A delay of 0.5 s takes 30 frames at scale 1 and ends in frame 29; at scale
// 0.5 it takes 60 and ends in frame 59; at 0 scaled time stands still and it never ends. Physics
// steps follow scaled time too: at scale 0.5 a frame adds 0.0083 s, so the first 0.02 s step falls
// in frame 2.
struct TimingCase {
    const char* name;
    float timeScale;
    std::function<Task<>(Application&, Mark&)> start;
    int frame;  // the 0-based frame the continuation runs in; -1: not within 400 frames
    FramePhase phase;
};

// Frames are 1/60 s; a physics step is 0.02 s (the first falls in frame 1 at scale 1).
const TimingCase kTimingCases[] = {
    {"scaled delay at 1", 1.f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.5, TimeKind::Scaled); }, 29, FramePhase::FrameTasks},
    {"scaled delay at 0.5", 0.5f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.5, TimeKind::Scaled); }, 59, FramePhase::FrameTasks},
    {"scaled delay at 0", 0.f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.5, TimeKind::Scaled); }, -1, FramePhase::FrameTasks},
    {"unscaled delay at 0", 0.f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.5, TimeKind::Unscaled); }, 29, FramePhase::FrameTasks},
    {"unscaled delay at 0.5", 0.5f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.5, TimeKind::Unscaled); }, 29, FramePhase::FrameTasks},
    {"two delays do not drift", 1.f, [](auto& a, auto& m) { return AfterTwoDelays(a, m); }, 59, FramePhase::FrameTasks},
    {"milliseconds", 1.f, [](auto& a, auto& m) { return AfterDelayMs(a, m, 100); }, 5, FramePhase::FrameTasks},
    {"zero delay yields at 1", 1.f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.0, TimeKind::Scaled); }, 0, FramePhase::FrameTasks},
    {"zero delay yields at 0", 0.f, [](auto& a, auto& m) { return AfterDelay(a, m, 0.0, TimeKind::Scaled); }, 0, FramePhase::FrameTasks},
    {"15 frames at 1", 1.f, [](auto& a, auto& m) { return AfterFrames(a, m, 15); }, 14, FramePhase::FrameTasks},
    {"15 frames at 0", 0.f, [](auto& a, auto& m) { return AfterFrames(a, m, 15); }, 14, FramePhase::FrameTasks},
    {"physics step at 1", 1.f, [](auto& a, auto& m) { return AfterPhysicsStep(a, m); }, 1, FramePhase::PhysicsTasks},
    {"physics step at 0.5", 0.5f, [](auto& a, auto& m) { return AfterPhysicsStep(a, m); }, 2, FramePhase::PhysicsTasks},
    {"physics step at 0", 0.f, [](auto& a, auto& m) { return AfterPhysicsStep(a, m); }, -1, FramePhase::PhysicsTasks},
    {"end of frame at 1", 1.f, [](auto& a, auto& m) { return AfterEndOfFrame(a, m); }, 0, FramePhase::EndOfFrame},
    {"end of frame at 0", 0.f, [](auto& a, auto& m) { return AfterEndOfFrame(a, m); }, 0, FramePhase::EndOfFrame},
    {"yield to late update", 1.f, [](auto& a, auto& m) { return AfterPhase(a, m, FramePhase::LateUpdate); }, 0, FramePhase::LateUpdate},
    {"wait-until per frame at 0", 0.f, [](auto& a, auto& m) { return AfterFrameCount(a, m, 10); }, 10, FramePhase::FrameTasks},
    {"wait-until per step at 1", 1.f, [](auto& a, auto& m) { return AfterFixedTime(a, m, 0.06); }, 4, FramePhase::PhysicsTasks},
    {"wait-until per step at 0.5", 0.5f, [](auto& a, auto& m) { return AfterFixedTime(a, m, 0.06); }, 9, FramePhase::PhysicsTasks},
    {"wait-until per step at 0", 0.f, [](auto& a, auto& m) { return AfterFixedTime(a, m, 0.02); }, -1, FramePhase::PhysicsTasks},
};

using TaskTiming = TaskFixture;

TEST(TaskTimingTable, WaitsCompleteInTheExpectedFrameAndPhase) {
    for (const TimingCase& c : kTimingCases) {
        SCOPED_TRACE(c.name);
        // A new application for each row starts the frame count at 0, which the expected frames
        // rely on.
        Application app;
        TaskScheduler& scheduler = app.GetService<TaskScheduler>();
        Time::SetTimeScale(c.timeScale);
        Mark mark;
        Task<> task = c.start(app, mark);
        EXPECT_FALSE(task.IsDone()) << "every wait here suspends";
        int ran = 0;
        // 400 frames are about 6.7 s, well past the latest expected frame, so a wait still pending
        // then counts as one that doesn't end.
        while (!mark.done && ran < 400) {
            app.Step();
            ++ran;
        }
        if (c.frame < 0) {
            EXPECT_FALSE(mark.done) << "completed in frame " << mark.frame;
            EXPECT_EQ(task.Status(), TaskStatus::Pending);
            // The wait is still pending, and its timer has to go before the count below is
            // checked.
            scheduler.DestroyAllTasks();
        } else {
            EXPECT_EQ(mark.frame, c.frame);
            EXPECT_EQ(FramePhaseName(mark.phase), std::string(FramePhaseName(c.phase)));
            EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
        }
        EXPECT_EQ(scheduler.PendingTimerCount(), 0u);
    }
}

// A delay started inside a frame counts from that frame's time.
Task<> DelayFromUpdate(Application& app, Mark& started, Mark& done) {
    // Taken before the wait, in the frame whose time the delay counts from.
    started = Now(app);
    co_await Delay(0.5);
    done = Now(app);
}

struct OrderLog {
    std::vector<std::string> entries;
    Application* app = nullptr;
    // Puts the frame in front, as in "1:Update", so that one frame can be picked out later.
    void Add(const std::string& what) { entries.push_back(std::to_string(app->Time().frameCount) + ":" + what); }
};

class Recorder : public Component {
public:
    OrderLog* log = nullptr;
    Mark* started = nullptr;
    Mark* done = nullptr;
    Task<> task;
    void FixedUpdate() override { log->Add("FixedUpdate"); }
    void Update() override {
        log->Add("Update");
        // Starts a single delay, and only when the test has set started. The handle stays valid
        // after the task ends, so later updates don't start another.
        if (started && !task.IsValid()) task = DelayFromUpdate(*log->app, *started, *done);
    }
    void LateUpdate() override { log->Add("LateUpdate"); }
};

// Waits again after each entry, which gives at most one entry per frame for phases that run once a
// frame. The name is a copy because it is needed after the suspensions.
Task<> LogEachPhase(OrderLog& log, FramePhase phase, std::string name) {
    for (int i = 0; i < 3; ++i) {
        co_await Yield(phase);
        log.Add(name);
    }
}

Task<> LogEachFrame(OrderLog& log) {
    for (int i = 0; i < 3; ++i) {
        co_await NextFrame();
        log.Add("next-frame");
    }
}

Task<> LogEachDelay(OrderLog& log) {
    for (int i = 0; i < 3; ++i) {
        // A delay of exactly one frame, so it comes due in every frame and can be compared with
        // NextFrame.
        co_await Delay(1.0 / 60.0);
        log.Add("delay");
    }
}

TEST_F(TaskTiming, ContinuationsRunInFrameOrderAroundCallbacks) {
    OrderLog log;
    log.app = &app;
    GameObject::Create("recorder")->AddComponent<Recorder>().log = &log;
    Task<> physics = LogEachPhase(log, FramePhase::PhysicsTasks, "physics-step");
    Task<> frames = LogEachFrame(log);
    Task<> delays = LogEachDelay(log);
    Task<> late = LogEachPhase(log, FramePhase::LateUpdate, "late-update-yield");
    Task<> end = LogEachPhase(log, FramePhase::EndOfFrame, "end-of-frame");
    // Two frames are needed because the first physics step falls in frame 1; frame 0 would lack
    // the physics entries.
    app.RunFrames(2);
    std::vector<std::string> frame1;
    for (auto& e : log.entries)
        if (e.rfind("1:", 0) == 0) frame1.push_back(e.substr(2));
    // Physics continuations run before FixedUpdate, frame tasks before Update, and a yield to
    // LateUpdate after the callbacks of that phase.
    EXPECT_EQ(frame1, (std::vector<std::string>{"physics-step", "FixedUpdate", "next-frame", "delay", "Update", "LateUpdate",
                                                 "late-update-yield", "end-of-frame"}));
}

TEST_F(TaskTiming, DelayCountsFromTheFrameItStartedIn) {
    OrderLog log;
    log.app = &app;
    Mark started, done;
    // Moves the clock off zero, so a delay counted from the start of the application would end too
    // early.
    app.RunFrames(10);
    auto* recorder = &GameObject::Create("recorder")->AddComponent<Recorder>();
    recorder->log = &log;
    recorder->started = &started;
    recorder->done = &done;
    ASSERT_TRUE(RunUntil([&] { return done.done; }));
    // 0.5 s are 30 frames after the starting one. The table shows 29 for the same delay because
    // its waits begin before frame 0.
    EXPECT_EQ(done.frame - started.frame, 30);
}

// Eager start and ready awaitables: nothing here suspends, so the task is done on return.
Task<int> ReadyChain(int& steps) {
    ++steps;
    co_await WaitUntil([] { return true; });
    ++steps;
    int v = co_await Task<int>::FromResult(4);
    ++steps;
    co_await Task<>::Completed();
    // All three increments have happened by now, so the result is 4 + 3 = 7.
    co_return v + steps;
}

TEST_F(TaskTiming, ReadyAwaitablesDoNotSuspend) {
    int steps = 0;
    Task<int> task = ReadyChain(steps);
    EXPECT_EQ(steps, 3);
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(task.Result(), 7);
    // A task that never suspended leaves nothing for the scheduler to keep.
    EXPECT_EQ(scheduler.LiveTaskCount(), 0u);
}

Task<> RunsUntilFirstWait(int& before, int& after) {
    ++before;
    co_await NextFrame();
    ++after;
}

TEST_F(TaskTiming, StartsEagerlyUpToTheFirstSuspension) {
    int before = 0, after = 0;
    Task<> task = RunsUntilFirstWait(before, after);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    // The suspended coroutine counts as live until the step below finishes it.
    EXPECT_EQ(scheduler.LiveTaskCount(), 1u);
    app.Step();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_EQ(scheduler.LiveTaskCount(), 0u);
}

}  // namespace
}  // namespace TaskTests
