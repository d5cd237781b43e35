/*
 * Runs jobs on worker threads and hands their results back on the thread that runs the frame. Post
 * puts a job in _waiting for the workers and in _undelivered for delivery; Loop runs it and marks
 * it finished, and a later Deliver calls its completion and then completes its task. _mutex guards
 * _waiting, _running and _finished. _undelivered and _closed are used without it, so Post, Deliver
 * and Close belong on one thread.
 */
#include "jobs/JobService.h"

#include <algorithm>
#include <stdexcept>

#include "core/Log.h"

namespace Engine {

// The task source is made on the first request and shared by later ones. Inside the job's own
// completion this already returns a completed task, as _delivered is set before the call.
Task<void> Job::WhenDone() {
    if (_delivered) return Task<void>::Completed();
    if (_dropped) return Task<void>::Canceled();
    if (!_whenDone) _whenDone = std::make_unique<TaskCompletionSource<void>>();
    return _whenDone->GetTask();
}

JobQueue::JobQueue(JobService& service, std::string name, QueueShutdown rule, size_t threads)
    : _service(&service), _name(std::move(name)), _rule(rule), _threadCount(std::max<size_t>(threads, 1)) {}

JobQueue::~JobQueue() { Close(); }

std::shared_ptr<Job> JobQueue::Post(std::function<void(Job&)> work, std::function<void()> completion) {
    if (_closed || !_service) throw std::logic_error("the job queue \"" + _name + "\" is closed");
    auto job = std::make_shared<Job>();
    job->_work = std::move(work);
    job->_completion = std::move(completion);
    // Stamps the job with the current round; Deliver hands it over in a later one at the earliest.
    job->_postRound = _service->_rounds;
    {
        std::lock_guard lock(_mutex);
        // Threads start with the first work, so a queue nobody uses costs nothing.
        while (_threads.size() < _threadCount) _threads.emplace_back([this] { Loop(); });
        _waiting.push_back(job);
    }
    _wake.notify_one();
    _undelivered.push_back(job);
    return job;
}

void JobQueue::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _closing || !_waiting.empty(); });
        // With DropPending a worker leaves as soon as the queue closes; otherwise it stays until
        // the waiting jobs are used up.
        if (_waiting.empty() || (_closing && _rule == QueueShutdown::DropPending)) return;
        std::shared_ptr<Job> job = std::move(_waiting.front());
        _waiting.pop_front();
        // Moved between the lists under one lock, so WaitIdle never finds a job in neither.
        _running.push_back(job);
        lock.unlock();
        // An exception leaving a thread would end the process. A job that throws is logged, still
        // counts as finished and gets its completion.
        try {
            job->_work(*job);
        } catch (const std::exception& e) {
            Log::Error("a job of the queue \"" + _name + "\" failed: " + e.what());
        } catch (...) {
            Log::Error("a job of the queue \"" + _name + "\" failed");
        }
        // What the work holds goes with it: it may hold what holds this job.
        job->_work = nullptr;
        lock.lock();
        job->_finished = true;
        std::erase(_running, job);
        _progress.notify_all();
    }
}

// Waits for the workers only and delivers nothing. A job must not call it on its own queue: it is
// in _running itself and would wait forever.
void JobQueue::WaitIdle() {
    std::unique_lock lock(_mutex);
    _progress.wait(lock, [this] { return _waiting.empty() && _running.empty(); });
}

void JobQueue::Deliver(int64_t round, bool waitForWork) {
    if (_undelivered.empty()) return;
    std::vector<std::shared_ptr<Job>> due;
    {
        std::unique_lock lock(_mutex);
        for (const auto& job : _undelivered) {
            // A job posted in round 5 is skipped in round 5 and can go out in round 6.
            if (job->_postRound >= round) continue;
            if (waitForWork) _progress.wait(lock, [&] { return job->_finished; });
            if (job->_finished) due.push_back(job);
        }
    }
    if (due.empty()) return;
    // Taken off the list before any completion runs, so a nested delivery cannot hand out the same
    // job twice. The lock is free by then, so completions may post.
    std::erase_if(_undelivered, [&](const auto& job) { return std::find(due.begin(), due.end(), job) != due.end(); });
    for (auto& job : due) {
        // A completion may have closed the queue, which ends the batch.
        if (_closed) break;
        job->_delivered = true;
        if (job->_completion) {
            auto completion = std::move(job->_completion);
            completion();
        }
        if (job->_whenDone) job->_whenDone->TrySetResult();
    }
}

void JobQueue::Close() {
    if (_closed) return;
    _closed = true;
    {
        // Setting the flag under the lock keeps a worker from missing it between its check and its
        // sleep.
        std::lock_guard lock(_mutex);
        _closing = true;
        if (_rule == QueueShutdown::DropPending) {
            // Only a request: Close still waits below until the running work returns.
            for (auto& job : _running) job->_stop = true;
            _waiting.clear();
        }
    }
    _wake.notify_all();
    for (auto& thread : _threads) thread.join();
    _threads.clear();
    // With the threads joined, the jobs can be read without the lock.
    for (auto& job : _undelivered) {
        job->_dropped = !job->_finished;
        job->_work = nullptr;
        job->_completion = nullptr;
        job->_whenDone.reset();
    }
    _undelivered.clear();
    if (_service)
        std::erase_if(_service->_queues, [this](const std::weak_ptr<JobQueue>& weak) {
            // When the destructor calls Close, lock() already yields null, so the entry goes by
            // the first test.
            auto queue = weak.lock();
            return !queue || queue.get() == this;
        });
    _service = nullptr;
}

JobService::JobService(Application& app) : _app(app), _waitForWork(app.Headless()) {
    // Before the frame's task continuations, so a task awaiting a job goes on in this frame.
    _hook = app.AddHook(FramePhase::FrameTasks, [this] { DeliverFinished(); }, -2000);
}

// Close takes the queue out of _queues, which is why the loop walks a copy.
JobService::~JobService() {
    _hook.Dispose();
    _parallel.reset();
    // Queues whose owners outlive the application close here, each by its rule.
    for (auto& weak : std::vector<std::weak_ptr<JobQueue>>(_queues))
        if (auto queue = weak.lock()) queue->Close();
    _queues.clear();
}

// The service keeps only a weak pointer, so the caller owns the queue, and dropping the last
// reference closes it.
std::shared_ptr<JobQueue> JobService::CreateQueue(std::string name, QueueShutdown rule, size_t threads) {
    std::shared_ptr<JobQueue> queue(new JobQueue(*this, std::move(name), rule, threads));
    _queues.push_back(queue);
    return queue;
}

JobQueue& JobService::Parallel() {
    if (!_parallel) {
        // May be 0 when unknown, which gives one thread; 2 gives 1, and 8 gives 7, cut to 4.
        size_t hw = std::thread::hardware_concurrency();
        _parallel = CreateQueue("parallel", QueueShutdown::DropPending, std::clamp<size_t>(hw > 1 ? hw - 1 : 1, 1, 4));
    }
    return *_parallel;
}

void JobService::DeliverFinished() {
    // Raised before delivering, so jobs posted by this round's completions carry its number and
    // wait for the next.
    const int64_t round = ++_rounds;
    // A completion may create, close or drop queues: walk a copy, each queue held while it delivers.
    // A delivery run from inside one walks a copy of its own.
    std::vector<std::weak_ptr<JobQueue>> nested;
    auto& walk = _delivering.empty() ? _delivering : nested;
    walk.assign(_queues.begin(), _queues.end());
    for (auto& weak : walk)
        if (auto queue = weak.lock()) queue->Deliver(round, _waitForWork);
    // Must end empty: a filled _delivering means a walk is under way.
    walk.clear();
}

}  // namespace Engine
