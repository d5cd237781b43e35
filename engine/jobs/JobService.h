#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Application.h"
#include "tasks/Task.h"

namespace Engine {

class JobQueue;
class JobService;

// What a queue does with its work when it closes: when its owner drops it, or when the
// application ends with the queue still open. Completions never run after a close (there is
// no frame left to run them in); a task awaiting one is canceled.
enum class QueueShutdown {
    // Everything posted runs to its end first: work that must reach the disk, such as saves.
    FinishAll,
    // Work not started is dropped; running work is asked to stop (Job::StopRequested) and
    // waited for: work that is worthless once nobody waits for it, such as downloads.
    DropPending,
};

// One piece of work posted to a queue. The work runs on one of the queue's threads and must
// not touch scene objects; its completion runs on the frame thread (see JobService).
class Job {
public:
    // Frame thread: the completion has run.
    bool IsDone() const { return _delivered; }
    // Frame thread: the queue closed before the work ran to its end.
    bool Dropped() const { return _dropped; }
    // The work polls this to end early once its queue closes with DropPending.
    const std::atomic<bool>& StopFlag() const { return _stop; }
    bool StopRequested() const { return _stop.load(std::memory_order_relaxed); }

    // Completes on the frame thread, right after the completion ran; canceled if the job is dropped.
    Task<void> WhenDone();

private:
    friend class JobQueue;
    std::function<void(Job&)> _work;
    std::function<void()> _completion;
    int64_t _postRound = 0;
    bool _finished = false;  // guarded by the queue's mutex
    bool _delivered = false;
    bool _dropped = false;
    std::atomic<bool> _stop{false};
    std::unique_ptr<TaskCompletionSource<void>> _whenDone;
};

// Named work off the frame thread. A queue with one thread is serial: its jobs run one at a
// time in the order they were posted. Post, Busy and the completions belong to the frame thread.
class JobQueue {
public:
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    const std::string& Name() const { return _name; }
    QueueShutdown Rule() const { return _rule; }

    // Runs work off the frame thread, then completion (if any) on the frame thread. Throws
    // std::logic_error once the queue is closed.
    std::shared_ptr<Job> Post(std::function<void(Job&)> work, std::function<void()> completion = {});
    // Work posted whose completion has not run yet.
    bool Busy() const { return !_undelivered.empty(); }
    // Blocks until every job posted so far has run (its completion still waits for a frame).
    void WaitIdle();
    // Applies the queue's shutdown rule and ends its threads; later calls do nothing.
    void Close();

private:
    friend class JobService;
    JobQueue(JobService& service, std::string name, QueueShutdown rule, size_t threads);
    void Loop();
    // Frame thread: runs the completions of finished jobs posted before this delivery round.
    void Deliver(int64_t round, bool waitForWork);

    JobService* _service;
    std::string _name;
    QueueShutdown _rule;
    size_t _threadCount;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _progress;
    std::deque<std::shared_ptr<Job>> _waiting;
    std::vector<std::shared_ptr<Job>> _running;
    std::vector<std::shared_ptr<Job>> _undelivered;  // frame thread, in post order
    bool _closing = false;
    bool _closed = false;
    std::vector<std::thread> _threads;
};

// The engine's one way to run work off the frame thread: named queues made here, and one
// shared parallel queue. Finished work is handed back at the start of a FrameTasks phase
// that began after it was posted. Headless, that is exactly the next one (in the same frame
// for work posted before it, say from a Start; else in the next frame): that phase waits for
// the work, so a run takes the same frames however fast the disk or the network is. With a
// window a frame never waits; the first FrameTasks phase after the work ended picks it up.
//
// Shutdown: each queue follows its own rule when it closes; the application's end closes
// every queue still open. The parallel queue drops what has not started.
class JobService : public Service {
public:
    explicit JobService(Application& app);
    ~JobService() override;

    // A queue of its own; dropping the handle closes it by its rule.
    std::shared_ptr<JobQueue> CreateQueue(std::string name, QueueShutdown rule, size_t threads = 1);
    // Independent work on a few threads, in no particular order.
    JobQueue& Parallel();

    // Whether a FrameTasks phase waits for the work posted before it: on for a headless
    // application. A test that watches work while it runs (a download held back) turns it off.
    void SetWaitForWork(bool wait) { _waitForWork = wait; }
    bool WaitsForWork() const { return _waitForWork; }

private:
    friend class JobQueue;
    void DeliverFinished();

    Application& _app;
    std::vector<std::weak_ptr<JobQueue>> _queues;
    std::vector<std::weak_ptr<JobQueue>> _delivering;  // kept between frames so delivery allocates nothing
    std::shared_ptr<JobQueue> _parallel;
    Subscription _hook;
    int64_t _rounds = 0;  // FrameTasks phases that delivered so far
    bool _waitForWork;
};

}  // namespace Engine
