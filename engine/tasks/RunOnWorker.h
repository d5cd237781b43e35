#pragma once
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "tasks/Awaitables.h"

namespace Engine {

namespace detail {

template <class R, class F>
struct WorkerJobOf final : WorkerJob {
    explicit WorkerJobOf(F f) : fn(std::move(f)) {}
    void Run() noexcept override {
        try {
            if constexpr (std::is_void_v<R>)
                fn();
            else
                result.emplace(fn());
        } catch (...) {
            error = std::current_exception();
        }
    }
    F fn;
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
    std::exception_ptr error;
};

template <class R, class F>
struct WorkerAwaiter : WaitNode {
    WorkerAwaiter(std::shared_ptr<WorkerJobOf<R, F>> j, CancellationToken t) : job(std::move(j)), token(std::move(t)) {}
    bool await_ready() {
        canceled = token.IsCancellationRequested();
        return canceled;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        job->node = this;
        SchedulerOf(p).PostToWorker(job);
        Bind(p, token);
    }
    void Detach() override { job->node = nullptr; }
    R await_resume() {
        Finish();
        if (job->error) std::rethrow_exception(job->error);
        if constexpr (!std::is_void_v<R>) return std::move(*job->result);
    }

    std::shared_ptr<WorkerJobOf<R, F>> job;
    CancellationToken token;
};

}  // namespace detail

// Runs `fn` on the job service's parallel queue; the task continues on the main thread in a
// FrameTasks phase after it finished (headless: the next one; its exception, if any, faults the task). `fn` must not touch
// scene objects. Canceling ends the wait at once; the work itself runs to its end unseen.
// Start it in its own statement when `fn` captures anything that has a destructor (see Task.h).
template <class F, class R = std::invoke_result_t<F&>>
Task<R> RunOnWorker(F fn, CancellationToken token = {}) {
    auto job = std::make_shared<detail::WorkerJobOf<R, F>>(std::move(fn));
    if constexpr (std::is_void_v<R>)
        co_await detail::WorkerAwaiter<R, F>(std::move(job), std::move(token));
    else
        co_return co_await detail::WorkerAwaiter<R, F>(std::move(job), std::move(token));
}

}  // namespace Engine
