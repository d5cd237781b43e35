/*
 * Checks who owns a running task and what happens to it when the owner goes. Tasks started by a
 * component belong to its scene and are destroyed with it, while those started under the
 * application live on until they finish or the application shuts down. Guard locals count
 * destroyed coroutine frames, and separate flags show whether a coroutine ever got past its wait.
 * Later tests await scene loads and worker threads, and check that both come back in the
 * frame-tasks phase.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "TaskTestSupport.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "jobs/JobService.h"

namespace TaskTests {
namespace {

using TaskLifetime = TaskFixture;

// Shared by the component, its tasks and the test. It lives outside the coroutine frames, so it
// can still be read once they are destroyed.
struct Probe {
    int destroyed = 0;  // coroutine frames whose locals were destroyed
    int resumed = 0;
    int polls = 0;
    bool survivorDone = false;
    bool afterSource = false;
    // Must be set before the scene loads, since AwaitSource uses it without a check as soon as it
    // starts.
    TaskCompletionSource<>* source = nullptr;
    Task<> sceneTask;
};

// The guard counts the end of the frame however it comes about; resumed rises only if the delay
// ran out. Destroyed without resumed means the task was cut off.
Task<> LongWait(Probe& probe) {
    Guard guard(probe.destroyed);
    co_await Delay(10);
    ++probe.resumed;
}

Task<> Outer(Probe& probe) {
    Guard guard(probe.destroyed);
    co_await NextFrame();
    co_await LongWait(probe);  // started on resumption: the scene owns it too
    ++probe.resumed;
}

Task<> AwaitSource(Probe& probe) {
    Guard guard(probe.destroyed);
    co_await probe.source->GetTask();
    probe.afterSource = true;
}

// Has no guard, so its normal end does not add to the destroyed count.
Task<> Survivor(Probe& probe) {
    co_await Delay(2);
    probe.survivorDone = true;
}

// Declared ahead because Start calls PollOwner, whose body needs the complete class to read the
// flag.
class Starter;
Task<> PollOwner(Starter& owner, Probe& probe);

class Starter : public Component {
public:
    Probe* probe = nullptr;
    // Stays false, so the poller can end only by being destroyed.
    bool flag = false;
    std::vector<Task<>> tasks;
    void Start() override {
        tasks.push_back(LongWait(*probe));
        tasks.push_back(Outer(*probe));
        tasks.push_back(PollOwner(*this, *probe));
        tasks.push_back(AwaitSource(*probe));
        // A second handle to the first wait, which the test can still ask about after the
        // component is gone.
        probe->sceneTask = tasks[0];
        // Captures the probe pointer and not the component, because this task outlives the scene.
        RunUnderApplication([p = probe] { return Survivor(*p); }).Forget();
    }
    // Starts a task while the scene is being unloaded; it must be destroyed like the older ones.
    void OnDestroy() override { LongWait(*probe).Forget(); }
};

// Reads the component every frame: polling it after the unload would read freed memory.
Task<> PollOwner(Starter& owner, Probe& probe) {
    Guard guard(probe.destroyed);
    co_await WaitUntil([&owner, &probe] {
        ++probe.polls;
        return owner.flag;
    });
    ++probe.resumed;
}

Task<> AwaitAndContinue(Task<> inner, bool& continued) {
    co_await inner;
    continued = true;
}

TEST_F(TaskLifetime, UnloadingASceneDestroysItsTasksWithoutAnotherStep) {
    Probe probe;
    TaskCompletionSource<> source;
    probe.source = &source;
    app.Scenes().RegisterBuiltInScene("Level", [&probe](Scene& s) { s.CreateObject("starter")->AddComponent<Starter>().probe = &probe; });
    app.Scenes().RegisterBuiltInScene("Other", [](Scene&) {});
    auto load = app.Scenes().LoadScene("Level", SceneSource::BuiltIn);
    // The frames after the load let Outer get past NextFrame and start its inner wait.
    app.RunFrames(3);
    ASSERT_TRUE(load->Succeeded());
    Scene* level = load->GetScene();
    EXPECT_EQ(scheduler.LiveTaskCount(level), 5u);  // three waits, Outer's inner wait, the poller
    bool watcherContinued = false;
    Task<> watcher = AwaitAndContinue(probe.sceneTask, watcherContinued);  // owned by the application
    EXPECT_EQ(scheduler.LiveTaskCount(nullptr), 2u);                      // the survivor and the watcher
    int pollsBefore = probe.polls;

    app.Scenes().LoadScene("Other", SceneSource::BuiltIn);
    app.Step();
    EXPECT_EQ(probe.destroyed, 6);  // the five, and the one OnDestroy started during the unload
    // The survivor is left; the watcher has ended because the task it awaited was destroyed.
    EXPECT_EQ(scheduler.LiveTaskCount(), 1u);
    EXPECT_TRUE(probe.sceneTask.IsCanceled());
    // Whoever awaited a destroyed task learns it was canceled, in a frame phase.
    EXPECT_TRUE(watcher.IsCanceled());
    EXPECT_FALSE(watcherContinued);

    source.TrySetResult();  // what a destroyed task awaited never resumes it
    // 700 frames are about 11.7 s, longer than the 10 s waits, so one that was still alive would
    // have resumed by now.
    app.RunFrames(700);
    EXPECT_EQ(probe.resumed, 0);
    EXPECT_FALSE(probe.afterSource);
    // Allows one more poll in the frame of the unload, and none after it.
    EXPECT_LE(probe.polls, pollsBefore + 1);
    EXPECT_TRUE(probe.survivorDone);  // started under the application on purpose
    EXPECT_EQ(scheduler.LiveTaskCount(), 0u);
}

Task<> DestroysItsOwnScene(TaskScheduler& scheduler, Scene* owner, int& destroyed, bool& reached) {
    Guard guard(destroyed);
    scheduler.DestroyTasksOf(owner);  // while running: it goes at its next suspension
    co_await NextFrame();
    reached = true;
}

TEST_F(TaskLifetime, ATaskDestroyedWhileRunningGoesAtItsNextSuspension) {
    int destroyed = 0;
    bool reached = false;
    Scene* persistent = &app.Scenes().PersistentScene();
    Task<> task;
    {
        // Tasks started within this scope belong to the persistent scene, and keep that owner
        // after the scope ends.
        Application::OwnerScope scope(app, persistent);
        task = DestroysItsOwnScene(scheduler, persistent, destroyed, reached);
    }
    // The task is suspended by now, but its frame is still there: it goes in the next step.
    EXPECT_EQ(destroyed, 0);
    app.Step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(task.IsCanceled());
    app.RunFrames(3);
    EXPECT_FALSE(reached);
}

// Uses a plain TEST because the application has to be destroyed inside the body. The log and the
// probe are declared outside that block, so both can still be written during shutdown.
TEST(TaskShutdown, ShutdownDestroysEveryRemainingTask) {
    LogCapture logs;
    Probe probe;
    {
        Application app;
        Task<> appTask = LongWait(probe);
        GameObject* kept = GameObject::Create("kept");
        GameObject::DontDestroyOnLoad(kept);
        {
            Application::OwnerScope scope(app, &app.Scenes().PersistentScene());
            LongWait(probe).Forget();
        }
        app.RunFrames(2);
        // One task belongs to the application and one to the persistent scene, so shutdown has to
        // clear both kinds of owner.
        EXPECT_EQ(app.GetService<TaskScheduler>().LiveTaskCount(), 2u);
    }
    EXPECT_EQ(probe.destroyed, 2);
    EXPECT_EQ(probe.resumed, 0);
    EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
}

// The name is taken by value because the coroutine keeps it across the suspension. A failed load
// is caught here, so the task still succeeds and the text in error tells the two outcomes apart.
Task<> LoadAndMark(Application& app, std::string name, Scene*& loaded, Mark& mark, std::string& error) {
    try {
        loaded = co_await app.Scenes().LoadScene(name, SceneSource::BuiltIn);
    } catch (const SceneLoadFailed& e) {
        error = e.what();
    }
    mark = Now(app);
}

Task<> LoadWithToken(Application& app, CancellationToken token, bool& continued) {
    co_await WaitForLoad(app.Scenes().LoadScene("Level", SceneSource::BuiltIn), token);
    continued = true;
}

TEST_F(TaskLifetime, AwaitingASceneLoadYieldsTheSceneInTheFrameItCompletes) {
    app.Scenes().RegisterBuiltInScene("Level", [](Scene& s) { s.CreateObject("thing"); });
    Scene* loaded = nullptr;
    Mark mark;
    std::string error;
    Task<> task = LoadAndMark(app, "Level", loaded, mark, error);
    app.Step();
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(loaded, &app.Scenes().ActiveScene());
    EXPECT_EQ(mark.frame, 0);
    EXPECT_EQ(mark.phase, FramePhase::FrameTasks);

    task = LoadAndMark(app, "Missing", loaded, mark, error);
    app.Step();
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_NE(error.find("Missing"), std::string::npos) << error;

    CancellationTokenSource source;
    bool continued = false;
    task = LoadWithToken(app, source.Token(), continued);
    source.Cancel();
    // The token ends the wait at once, before a frame has run the load.
    EXPECT_TRUE(task.IsCanceled());
    app.RunFrames(2);
    EXPECT_FALSE(continued);
}

// The thread and phase are recorded after the co_await, so they describe where the coroutine
// resumed, not where the work ran.
Task<int> Compute(Application& app, std::thread::id& continuedOn, FramePhase& phase) {
    int value = co_await RunOnWorker([] { return 6 * 7; });
    continuedOn = std::this_thread::get_id();
    phase = app.CurrentPhase();
    co_return value;
}

// The exception is thrown on the worker and rethrown by the co_await, which makes this task
// faulted.
Task<> FailOnWorker() {
    co_await RunOnWorker([] { throw std::runtime_error("worker fault"); });
}

// The flag is shared: the work may start only after the test body is gone. The task is
// started in its own statement: g++ 12 destroys a capturing lambda twice when it is a
// temporary inside a co_await expression.
Task<> BlockedWorker(std::shared_ptr<std::atomic<bool>> release, CancellationToken token, bool& continued) {
    Task<> work = RunOnWorker(
        [release] {
            while (!release->load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        },
        token);
    co_await work;
    continued = true;
}

TEST_F(TaskLifetime, WorkerRunsComeBackOnTheMainThreadInAFramePhase) {
    // Workers run in real time, so each round sleeps a millisecond before it steps. The limit of
    // 5000 rounds ends a hang.
    auto stepWhile = [&](auto&& pending) {
        for (int i = 0; i < 5000 && pending(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app.Step();
        }
    };
    std::thread::id continuedOn;
    FramePhase phase = FramePhase::Count;
    Task<int> compute = Compute(app, continuedOn, phase);
    Task<> fail = FailOnWorker();
    stepWhile([&] { return !compute.IsDone() || !fail.IsDone(); });
    ASSERT_TRUE(compute.IsSucceeded());
    EXPECT_EQ(compute.Result(), 42);
    EXPECT_EQ(continuedOn, std::this_thread::get_id());
    EXPECT_EQ(phase, FramePhase::FrameTasks);
    ASSERT_TRUE(fail.IsFaulted());
    EXPECT_EQ(detail::DescribeException(fail.Exception()), "worker fault");

    auto release = std::make_shared<std::atomic<bool>>(false);
    CancellationTokenSource source;
    bool continued = false;
    // Headless frames would wait for the held work: let them go on without it.
    app.GetService<JobService>().SetWaitForWork(false);
    Task<> blocked = BlockedWorker(release, source.Token(), continued);
    app.Step();
    // The worker is still held in its loop: the wait ends without waiting for the work.
    source.Cancel();
    EXPECT_TRUE(blocked.IsCanceled());
    *release = true;
    // The released work finishes during these frames, and its late completion must not resume the
    // canceled task.
    app.RunFrames(20);
    EXPECT_FALSE(continued);
}

}  // namespace
}  // namespace TaskTests
