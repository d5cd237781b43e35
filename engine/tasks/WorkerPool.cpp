/*
 * Runs posted jobs on a fixed set of threads. Each job passes from the queue through one worker to
 * the finished list, which TakeFinished empties in one go; one mutex guards both lists and the
 * stop flag.
 */
#include "tasks/WorkerPool.h"

namespace Engine::detail {

WorkerPool::WorkerPool(size_t threads) {
    if (threads == 0) threads = 1;
    _threads.reserve(threads);
    for (size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        // Jobs not yet started are dropped; join still waits for those already running.
        _queue.clear();
    }
    _wake.notify_all();
    for (auto& t : _threads) t.join();
}

void WorkerPool::Post(std::shared_ptr<WorkerJob> job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.push_back(std::move(job));
    }
    _wake.notify_one();
}

std::vector<std::shared_ptr<WorkerJob>> WorkerPool::TakeFinished() {
    std::lock_guard<std::mutex> lock(_mutex);
    auto out = std::move(_finished);
    _finished.clear();
    _finishedCount.store(0, std::memory_order_relaxed);
    return out;
}

void WorkerPool::Loop() {
    for (;;) {
        std::shared_ptr<WorkerJob> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            // Checked before the queue, so stopping wins over waiting jobs.
            if (_stop) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        // Runs unlocked, so a long job blocks neither Post nor the other workers.
        job->Run();
        std::lock_guard<std::mutex> lock(_mutex);
        _finished.push_back(std::move(job));
        _finishedCount.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace Engine::detail
