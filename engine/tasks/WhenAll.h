#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "tasks/Task.h"

namespace Engine {

namespace detail {

// Links one branch per task; the first to end wins and the others let go at once.
struct WhenAnyAwaiter : WaitNode {
    struct Branch final : TaskLink {
        void Fire() override { parent->Won(index); }
        WhenAnyAwaiter* parent = nullptr;
        size_t index = 0;
    };
    explicit WhenAnyAwaiter(const std::vector<TaskBase>& t);
    ~WhenAnyAwaiter() { DetachBranches(); }
    bool await_ready();
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        Bind(PromiseOf(h), {});
        LinkBranches();
    }
    size_t await_resume() const { return winner; }
    void Detach() override { DetachBranches(); }

    void LinkBranches();
    void DetachBranches();
    void Won(size_t index);

    const std::vector<TaskBase>& tasks;
    std::unique_ptr<Branch[]> branches;
    size_t winner = 0;
};

// A few tasks awaited together in a frame-loop step, in recycled blocks.
using RecycledTaskList = std::vector<TaskBase, RecyclingAllocator<TaskBase>>;
Task<> WhenAllOf(RecycledTaskList tasks);

}  // namespace detail

// Completes when every task has ended. Then rethrows the first fault in list order (the other
// faults count as observed), else ends as canceled if any task was, else succeeds.
Task<> WhenAll(std::vector<TaskBase> tasks);
Task<> WhenAll(std::vector<Task<>> tasks);

template <class... Ts>
    requires(sizeof...(Ts) > 0)
Task<> WhenAll(const Task<Ts>&... tasks) {
    detail::RecycledTaskList list;
    list.reserve(sizeof...(Ts));
    (list.emplace_back(tasks), ...);
    return detail::WhenAllOf(std::move(list));
}

// The results in list order.
template <class T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    co_await WhenAll(std::vector<TaskBase>(tasks.begin(), tasks.end()));
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto& t : tasks) {
        if constexpr (std::is_copy_constructible_v<T>)
            results.push_back(t.Result());
        else
            results.push_back(std::move(t).Result());
    }
    co_return results;
}

// Completes with the index of the first task to end, rethrowing its fault or ending as
// canceled if it was. The losing tasks go on unless canceled by their caller, and their later
// fault or cancellation is never reported as unobserved.
Task<size_t> WhenAny(std::vector<TaskBase> tasks);

template <class... Ts>
    requires(sizeof...(Ts) > 0)
Task<size_t> WhenAny(const Task<Ts>&... tasks) {
    return WhenAny(std::vector<TaskBase>{tasks...});
}

}  // namespace Engine
