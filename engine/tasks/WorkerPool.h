#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tasks/TaskScheduler.h"

namespace Engine::detail {

// A few threads for RunOnWorker. Finished jobs queue up for the main thread, which wakes
// their waiters in the next FrameTasks phase. Destruction drops jobs not started yet and
// waits for running ones.
class WorkerPool {
public:
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::shared_ptr<WorkerJob> job);
    std::vector<std::shared_ptr<WorkerJob>> TakeFinished();
    // A cheap check for the frame loop; TakeFinished is the synchronised read.
    bool HasFinished() const { return _finishedCount.load(std::memory_order_relaxed) != 0; }

private:
    void Loop();
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<WorkerJob>> _queue;
    std::vector<std::shared_ptr<WorkerJob>> _finished;
    std::atomic<size_t> _finishedCount{0};
    bool _stop = false;
    std::vector<std::thread> _threads;
};

}  // namespace Engine::detail
