/*
 * Awaits groups of tasks. WhenAllOf waits for them one by one and then settles a combined outcome,
 * while WhenAny suspends once with a branch in every task's listener list. The first branch to
 * fire records its index and wakes the coroutine, which takes that task's outcome.
 */
#include "tasks/WhenAll.h"

namespace Engine {

namespace detail {

WhenAnyAwaiter::WhenAnyAwaiter(const std::vector<TaskBase>& t) : tasks(t), branches(new Branch[t.size()]) {
    for (size_t i = 0; i < t.size(); ++i) {
        branches[i].parent = this;
        branches[i].index = i;
    }
}

bool WhenAnyAwaiter::await_ready() {
    for (size_t i = 0; i < tasks.size(); ++i) {
        // With tasks 1 and 2 both done already, 1 wins: the lowest index, not the earliest finish.
        if (tasks[i].IsDone()) {
            winner = i;
            return true;
        }
    }
    return false;
}

void WhenAnyAwaiter::LinkBranches() {
    for (size_t i = 0; i < tasks.size(); ++i) TaskAccess::State(tasks[i])->listeners.PushBack(branches[i]);
}

void WhenAnyAwaiter::DetachBranches() {
    // Unlinking an unlinked branch does nothing, so Won, Detach and the destructor may each call
    // this.
    for (size_t i = 0; i < tasks.size(); ++i) branches[i].Unlink();
}

void WhenAnyAwaiter::Won(size_t index) {
    winner = index;
    // Before the wake, so no losing branch can fire later and overwrite winner.
    DetachBranches();
    Wake();
}

Task<> WhenAllOf(RecycledTaskList tasks) {
    for (const TaskBase& t : tasks)
        if (!t.IsValid()) throw std::invalid_argument("WhenAll: empty task");
    for (const TaskBase& t : tasks) co_await detail::CompletionAwaiter(detail::TaskAccess::State(t));
    std::exception_ptr fault;
    bool canceled = false;
    for (const TaskBase& t : tasks) {
        detail::TaskStateBase* s = detail::TaskAccess::State(t);
        s->observed = true;
        if (s->status == TaskStatus::Faulted && !fault) fault = s->error;
        if (s->status == TaskStatus::Canceled) canceled = true;
    }
    // A fault outranks a cancellation: canceled, fault A, fault B rethrows A.
    if (fault) std::rethrow_exception(fault);
    if (canceled) throw OperationCanceled();
}

}  // namespace detail

Task<> WhenAll(std::vector<TaskBase> tasks) {
    return detail::WhenAllOf(detail::RecycledTaskList(tasks.begin(), tasks.end()));
}

Task<> WhenAll(std::vector<Task<>> tasks) {
    return detail::WhenAllOf(detail::RecycledTaskList(tasks.begin(), tasks.end()));
}

Task<size_t> WhenAny(std::vector<TaskBase> tasks) {
    if (tasks.empty()) throw std::invalid_argument("WhenAny: no tasks");
    for (const TaskBase& t : tasks)
        if (!t.IsValid()) throw std::invalid_argument("WhenAny: empty task");
    size_t winner = co_await detail::WhenAnyAwaiter(tasks);
    // Marked before TakeResult, which may throw and skip the rest.
    for (size_t i = 0; i < tasks.size(); ++i)
        if (i != winner) detail::TaskAccess::State(tasks[i])->observed = true;
    detail::TakeResult<void>(*detail::TaskAccess::State(tasks[winner]), false);
    co_return winner;
}

}  // namespace Engine
