/*
 * Posts work to serial queues and to the parallel pool and checks when it runs, on which thread
 * and what happens to it at shutdown. Work runs on other threads, while completions and awaiting
 * tasks go on in the frame's FrameTasks phase. A headless application waits there for posted work
 * by default, so results arrive in a predictable frame however long the work takes. The last test
 * relies on the same rule for content downloads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "content/ContentService.h"
#include "core/Application.h"
#include "core/Log.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/serialization/TestFiles.h"
#include "jobs/JobService.h"
#include "tasks/Task.h"

using namespace Engine;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A task that awaits the job and counts the frame it went on in.
Task<void> AwaitJob(std::shared_ptr<Job> job, Application& app, int64_t& resumedAt) {
    auto done = job->WhenDone();
    co_await done;
    resumedAt = static_cast<int64_t>(app.Time().frameCount);
}

}  // namespace

TEST(Jobs, HeadlessWorkCompletesInTheNextFrameTasksPhaseHoweverSlowItIs) {
    Application app;
    auto queue = app.GetService<JobService>().CreateQueue("test", QueueShutdown::FinishAll);
    std::vector<int> order;
    std::mutex mutex;
    // Makes a job body that sleeps and then notes its number. The number and delay are copied
    // because they are gone by the time the work runs; the list is shared with the worker and
    // needs the lock.
    auto record = [&](int n, int ms) {
        return [&, n, ms](Job&) {
            Sleep(ms);
            std::lock_guard lock(mutex);
            order.push_back(n);
        };
    };
    int completions = 0;
    // A slow job and a quick one behind it: serial, in post order, both in the first frame.
    auto slow = queue->Post(record(1, 60), [&] { ++completions; });
    auto quick = queue->Post(record(2, 0), [&] { ++completions; });
    int64_t resumedAt = -1;
    auto waiter = AwaitJob(slow, app, resumedAt);
    EXPECT_FALSE(slow->IsDone());
    app.Step();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_TRUE(quick->IsDone());
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(resumedAt, 0) << "the awaiting task goes on in the same FrameTasks phase";
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(waiter.IsSucceeded());

    // Posted from within a frame after its FrameTasks phase: the next frame, not this one.
    std::shared_ptr<Job> late;
    // The check on late posts the job only once, so the second Step does not queue another.
    auto hook = app.AddHook(FramePhase::Update, [&] {
        if (!late) late = queue->Post(record(3, 30));
    });
    app.Step();
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->IsDone());
    app.Step();
    EXPECT_TRUE(late->IsDone());
    // The hook refers to locals of this test, so it is removed before they go.
    hook.Dispose();
}

TEST(Jobs, ParallelWorkRunsOffTheFrameThreadAndComesBackOnIt) {
    Application app;
    const auto frameThread = std::this_thread::get_id();
    // Several workers may count at once, so this is atomic. The plain bool below is enough for the
    // completions, which are expected on the frame thread.
    std::atomic<int> offThread{0};
    std::vector<std::shared_ptr<Job>> jobs;
    bool completionsOnFrameThread = true;
    for (int i = 0; i < 8; ++i)
        jobs.push_back(app.GetService<JobService>().Parallel().Post(
            [&](Job&) {
                if (std::this_thread::get_id() != frameThread) ++offThread;
            },
            [&] { completionsOnFrameThread = completionsOnFrameThread && std::this_thread::get_id() == frameThread; }));
    app.Step();
    for (auto& job : jobs) EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(offThread.load(), 8);
    EXPECT_TRUE(completionsOnFrameThread);
}

TEST(Jobs, WithoutWaitingAFrameNeverBlocksOnWork) {
    Application app;
    auto& jobs = app.GetService<JobService>();
    // With waiting left on, the frames below would block on a job that ends only when release is
    // set after them.
    jobs.SetWaitForWork(false);
    auto queue = jobs.CreateQueue("held", QueueShutdown::FinishAll);
    std::atomic<bool> release{false};
    auto job = queue->Post([&](Job&) {
        while (!release) Sleep(1);
    });
    app.RunFrames(3);
    EXPECT_FALSE(job->IsDone());
    release = true;
    // Once the queue is idle the work itself is over, but the job still needs a frame to be marked
    // done.
    queue->WaitIdle();
    app.Step();
    EXPECT_TRUE(job->IsDone());
}

TEST(Jobs, ClosingAQueueFollowsItsRule) {
    LogCapture log;
    log.SetSilent(true);
    // These outlive the inner block on purpose: the application's destructor lets queued jobs run
    // or stop, and they still write here at that time.
    std::atomic<int> ran{0};
    std::atomic<bool> sawStop{false};
    std::atomic<bool> started{false};
    bool completionRan = false;
    Task<void> dropped;
    {
        Application app;
        auto& jobs = app.GetService<JobService>();
        auto finishing = jobs.CreateQueue("finish", QueueShutdown::FinishAll);
        auto dropping = jobs.CreateQueue("drop", QueueShutdown::DropPending);
        for (int i = 0; i < 3; ++i)
            finishing->Post(
                [&](Job&) {
                    Sleep(20);
                    ++ran;
                },
                [&] { completionRan = true; });
        // This job occupies the serial queue, so the one posted behind it stays pending. It ends
        // only when asked to stop; the wait for started below makes sure it is running, not itself
        // pending, when shutdown begins.
        dropping->Post([&](Job& job) {
            started = true;
            while (!job.StopRequested()) Sleep(1);
            sawStop = true;
        });
        // Would raise ran to 4 if it were run, so the count of 3 covers both queues.
        auto never = dropping->Post([&](Job&) { ++ran; });
        dropped = never->WhenDone();
        while (!started) Sleep(1);
        // Shutdown with work queued: the application ends while both queues still hold work.
    }
    EXPECT_EQ(ran.load(), 3) << "a FinishAll queue runs everything posted; a DropPending one drops what waits";
    EXPECT_TRUE(sawStop.load()) << "running work of a DropPending queue is asked to stop";
    EXPECT_FALSE(completionRan) << "no completion runs once there are no frames";
    // Whoever awaits a dropped job gets a cancellation instead of waiting forever.
    EXPECT_TRUE(dropped.IsCanceled());
}

TEST(Jobs, AClosedQueueRefusesWork) {
    Application app;
    auto queue = app.GetService<JobService>().CreateQueue("closed", QueueShutdown::DropPending);
    queue->Close();
    EXPECT_THROW(queue->Post([](Job&) {}), std::logic_error);
}

TEST(Jobs, ADownloadFinishesInOneHeadlessFrame) {
    LogCapture log;
    log.SetSilent(true);
    TestFiles::TempDir dir;
    // The level consists of one scene file and everything under "data/". The installed content
    // below is empty, so all of it has to be downloaded.
    ContentTest::WriteContent(dir / "source", {{"scenes/Level.json", R"({"objects":[]})"}, {"data/a.json", "[1]"}},
                              {{"level", {"scenes/Level.json", "data/"}}});
    ContentTest::WriteContent(dir / "installed", {}, {});
    ContentTest::HttpServer server(dir / "source");
    // Runs the same steps from a file address and from a local HTTP server, with a new application
    // for each.
    for (const std::string& url : {"file://" + (dir / "source").string(), server.Url()}) {
        Application app;
        auto& content = app.GetService<ContentService>();
        content.Configure({dir / "installed", url, dir / ("player-" + std::to_string(url.size()))});
        auto size = content.GetDownloadSize("level");
        // One frame is enough for the size query, and later for the download, because a headless
        // frame waits for the work behind them.
        app.Step();
        ASSERT_TRUE(size->IsDone()) << url;
        EXPECT_TRUE(size->Succeeded()) << size->Error();
        auto download = content.Download("level");
        app.Step();
        ASSERT_TRUE(download->IsDone()) << url;
        EXPECT_TRUE(download->Succeeded()) << download->Error();
        EXPECT_FALSE(content.Busy());
    }
}
