#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "core/BlockRecycler.h"
#include "tasks/CancellationToken.h"
#include "tasks/TaskList.h"

namespace Engine {

class Component;
class Scene;
class TaskScheduler;
class TaskBase;
template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

enum class TaskStatus : uint8_t { Pending, Succeeded, Faulted, Canceled };
const char* TaskStatusName(TaskStatus status);

// Thrown into a task whose wait was canceled, or that awaits a canceled task; a task that
// ends with it is Canceled rather than Faulted.
class OperationCanceled : public std::exception {
public:
    const char* what() const noexcept override { return "the operation was canceled"; }
};

namespace detail {

std::string DescribeException(const std::exception_ptr& error);

// Something an event source wakes: a suspended task's wait, or a branch of a when-any.
struct TaskLink : TaskListNode {
    virtual void Fire() = 0;

protected:
    ~TaskLink() = default;
};

// The outcome of a task. It outlives the coroutine frame, so handles can read the outcome
// after the frame is gone (finished, or destroyed with its scene).
struct TaskStateBase {
    uint32_t refs = 0;
    TaskStatus status = TaskStatus::Pending;
    bool observed = false;   // someone read the fault (await, Exception(), a when-any)
    bool forgotten = false;  // Forget(): a fault is logged when it happens
    std::exception_ptr error;
    TaskList listeners;  // TaskLinks waiting for completion

    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase();

    void AddRef() { ++refs; }
    void Release() {
        if (--refs == 0) delete this;
    }
    static void* operator new(std::size_t bytes) { return RecycledAllocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { RecycledFree(p, bytes); }
    bool IsDone() const { return status != TaskStatus::Pending; }
    void SetCurrentException() noexcept;
    // Logs a forgotten fault, then wakes every listener.
    void Complete();
    void NotifyListeners();
};

template <class T>
struct TaskState final : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> final : TaskStateBase {};

// Reads the outcome: the value, or rethrows the fault, or throws OperationCanceled.
template <class T>
T TakeResult(TaskStateBase& state, bool move) {
    state.observed = true;
    switch (state.status) {
        case TaskStatus::Succeeded:
            if constexpr (std::is_void_v<T>) {
                (void)move;
                return;
            } else {
                auto& value = *static_cast<TaskState<T>&>(state).value;
                if (move) return std::move(value);
                if constexpr (std::is_copy_constructible_v<T>)
                    return value;
                else
                    throw std::logic_error("a move-only task result must be awaited as an rvalue");
            }
        case TaskStatus::Faulted: std::rethrow_exception(state.error);
        case TaskStatus::Canceled: throw OperationCanceled();
        case TaskStatus::Pending: break;
    }
    throw std::logic_error("the task has not completed");
}

struct WaitNode;
struct PromiseBase;

// Links a task frame into the list of the component that owns it.
struct OwnerLink : TaskListNode {
    PromiseBase* promise = nullptr;
};

// What every engine task coroutine carries besides its result type.
struct PromiseBase : TaskListNode {  // linked in the scheduler's list of live frames
    explicit PromiseBase(TaskStateBase* state);
    ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;

    Scene* owner = nullptr;              // the scene whose callback started it; null: the application
    Component* ownerComponent = nullptr; // the component whose callback started it, if any
    OwnerLink ownerLink;                 // in ownerComponent's list of tasks
    TaskScheduler* scheduler = nullptr;  // null without a running application
    TaskStateBase* state = nullptr;      // one reference, handed to the end of the task
    WaitNode* wait = nullptr;            // what it is suspended on
    std::coroutine_handle<> handle;
    bool running = true;        // executing (not suspended)
    bool killRequested = false; // its scene went while it was running: destroyed at its next suspension

    // A coroutine of a component (a member coroutine, or one whose first parameter is the
    // component) belongs to that component, whoever called it.
    void AdoptOwner(Component& component);
};

// Resumes under the task's owner, so tasks it starts belong to the same scene.
void ResumeTask(PromiseBase& promise);
// The end of a coroutine: its frame goes first, then its awaiters wake.
void FinishTask(PromiseBase& promise) noexcept;

// One suspension of one task. It lives in the awaiting frame, and whatever it is linked
// into must let go in Detach: the frame may be destroyed (its scene unloaded) before the
// event, and nothing may resume it afterwards.
struct WaitNode : TaskLink {
    WaitNode() = default;
    ~WaitNode() = default;

    PromiseBase* waiter = nullptr;
    CancellationRegistration registration;
    bool canceled = false;
    std::exception_ptr error;

    // Unregisters from the event source without resuming.
    virtual void Detach() { Unlink(); }
    void Fire() override { Wake(); }

    void Bind(PromiseBase& promise, const CancellationToken& token);
    // The event happened: resume the waiter.
    void Wake();
    void OnCanceled();
    // In await_resume: throws for a canceled wait or a failed one.
    void Finish() {
        if (canceled) throw OperationCanceled();
        if (error) std::rethrow_exception(error);
    }
};

template <class P>
PromiseBase& PromiseOf(std::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<PromiseBase, P>, "engine awaitables are awaited inside Engine::Task coroutines");
    return h.promise();
}

// `co_await task`: waits for the task and reads its outcome.
template <class T>
struct TaskAwaiter : WaitNode {
    TaskAwaiter(TaskStateBase* s, bool move, CancellationToken t = {}) : state(s), moveResult(move), token(std::move(t)) {
        if (state) state->AddRef();
    }
    ~TaskAwaiter() {
        Unlink();
        if (state) state->Release();
    }
    bool await_ready() {
        if (!state) throw std::logic_error("awaiting an empty task");
        if (state->IsDone()) return true;
        if (token.IsCancellationRequested()) {
            canceled = true;
            return true;
        }
        return false;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        Bind(PromiseOf(h), token);
        state->listeners.PushBack(*this);
    }
    T await_resume() {
        Finish();
        return TakeResult<T>(*state, moveResult);
    }

    TaskStateBase* state;
    bool moveResult;
    CancellationToken token;
};

// Waits for a task to end without reading (or rethrowing) its outcome.
struct CompletionAwaiter : WaitNode {
    explicit CompletionAwaiter(TaskStateBase* s) : state(s) { state->AddRef(); }
    ~CompletionAwaiter() {
        Unlink();
        state->Release();
    }
    bool await_ready() const { return state->IsDone(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        Bind(PromiseOf(h), {});
        state->listeners.PushBack(*this);
    }
    void await_resume() {}

    TaskStateBase* state;
};

struct TaskAccess {
    static TaskStateBase* State(const TaskBase& task);
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        FinishTask(h.promise());
    }
    void await_resume() const noexcept {}
};

template <class T>
struct PromiseReturn : PromiseBase {
    PromiseReturn() : PromiseBase(new TaskState<T>()) {}
    void return_value(T value) {
        static_cast<TaskState<T>*>(state)->value.emplace(std::move(value));
        state->status = TaskStatus::Succeeded;
    }
};
template <>
struct PromiseReturn<void> : PromiseBase {
    PromiseReturn() : PromiseBase(new TaskState<void>()) {}
    void return_void() { state->status = TaskStatus::Succeeded; }
};

template <class T>
struct Promise final : PromiseReturn<T> {
    Promise() { this->handle = std::coroutine_handle<Promise>::from_promise(*this); }
    // The compiler hands a coroutine's parameters (a member coroutine's object first) to this
    // constructor when it can take them.
    template <class First, class... Rest>
    explicit Promise(First& first, Rest&...) : Promise() {
        if constexpr (std::is_class_v<First> && std::is_base_of_v<Component, std::remove_cv_t<First>>)
            this->AdoptOwner(const_cast<Component&>(static_cast<const Component&>(first)));
    }
    Task<T> get_return_object();
    // Coroutine frames come and go every frame (a tween, a wait, a spawn): keep their blocks.
    static void* operator new(std::size_t bytes) { return RecycledAllocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { RecycledFree(p, bytes); }
    // Eager: calling the coroutine runs it up to its first suspension.
    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { this->state->SetCurrentException(); }
};

}  // namespace detail

// A handle to a task of any result type. Copies share the task; the coroutine keeps running
// when every handle is gone. A fault nobody observed is logged when the last handle goes
// (or at once with Forget()), so it is never lost. An empty handle reports Canceled.
class TaskBase {
public:
    TaskBase() = default;
    TaskBase(const TaskBase& o) : _state(o._state) {
        if (_state) _state->AddRef();
    }
    TaskBase(TaskBase&& o) noexcept : _state(std::exchange(o._state, nullptr)) {}
    TaskBase& operator=(TaskBase o) noexcept {
        std::swap(_state, o._state);
        return *this;
    }
    ~TaskBase() {
        if (_state) _state->Release();
    }

    bool IsValid() const { return _state != nullptr; }
    TaskStatus Status() const { return _state ? _state->status : TaskStatus::Canceled; }
    bool IsDone() const { return Status() != TaskStatus::Pending; }
    bool IsSucceeded() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // The fault (null unless Faulted); reading it counts as observing it.
    std::exception_ptr Exception() const;
    // Fire-and-forget: lets go of this handle; a fault is logged as an error when it happens.
    void Forget();
    // Awaiting a task of unknown result type: waits, rethrows a fault, ends canceled if it was.
    detail::TaskAwaiter<void> operator co_await() const { return detail::TaskAwaiter<void>(_state, false); }

protected:
    explicit TaskBase(detail::TaskStateBase* state) : _state(state) {
        if (_state) _state->AddRef();
    }
    detail::TaskStateBase* _state = nullptr;

private:
    friend struct detail::TaskAccess;
};

inline detail::TaskStateBase* detail::TaskAccess::State(const TaskBase& task) { return task._state; }

// A coroutine on the frame loop. Starts eagerly; `co_await` on it waits for the outcome,
// rethrowing its fault or ending the awaiter as canceled.
// Two traps of coroutines in C++, the second one of g++ 12:
// - a lambda coroutine keeps its captures in the lambda object, not the frame: keep that
//   object alive, or pass what it needs as parameters (taken by value);
// - g++ 12 destroys an aggregate temporary (a lambda with captures, a braced message struct)
//   twice when it is created inside a co_await expression. Make it in its own statement:
//   `auto work = RunOnWorker([path] { ... }); co_await work;`, not `co_await RunOnWorker([path] {...})`.
template <class T>
class [[nodiscard]] Task : public TaskBase {
public:
    using promise_type = detail::Promise<T>;
    using ValueType = T;

    Task() = default;

    template <class U = T>
        requires(!std::is_void_v<U>)
    static Task FromResult(U value) {
        auto* s = new detail::TaskState<T>();
        s->value.emplace(std::move(value));
        s->status = TaskStatus::Succeeded;
        return Task(s);
    }
    static Task Completed()
        requires std::is_void_v<T>
    {
        auto* s = new detail::TaskState<void>();
        s->status = TaskStatus::Succeeded;
        return Task(s);
    }
    static Task FromException(std::exception_ptr error) {
        auto* s = new detail::TaskState<T>();
        s->status = TaskStatus::Faulted;
        s->error = std::move(error);
        return Task(s);
    }
    static Task Canceled() {
        auto* s = new detail::TaskState<T>();
        s->status = TaskStatus::Canceled;
        return Task(s);
    }

    // The outcome of a completed task (throws like co_await does; std::logic_error if pending).
    T Result() const& {
        if (!_state) throw std::logic_error("empty task");
        return detail::TakeResult<T>(*_state, false);
    }
    T Result() && {
        if (!_state) throw std::logic_error("empty task");
        return detail::TakeResult<T>(*_state, true);
    }
    detail::TaskAwaiter<T> operator co_await() const& { return detail::TaskAwaiter<T>(_state, false); }
    detail::TaskAwaiter<T> operator co_await() && { return detail::TaskAwaiter<T>(_state, true); }
    // `co_await task.WithCancellation(token)`: the wait ends as canceled when the token is,
    // while the task itself goes on.
    detail::TaskAwaiter<T> WithCancellation(CancellationToken token) const& {
        return detail::TaskAwaiter<T>(_state, false, std::move(token));
    }
    detail::TaskAwaiter<T> WithCancellation(CancellationToken token) && {
        return detail::TaskAwaiter<T>(_state, true, std::move(token));
    }

private:
    friend struct detail::Promise<T>;
    friend class TaskCompletionSource<T>;
    explicit Task(detail::TaskStateBase* state) : TaskBase(state) {}
};

template <class T>
Task<T> detail::Promise<T>::get_return_object() {
    return Task<T>(this->state);
}

// Completes a task by hand: the bridge from callbacks to `co_await`. Destroying a source that
// never completed cancels its task, so no awaiter waits forever on a broken promise.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(new detail::TaskState<T>()) { _state->AddRef(); }
    ~TaskCompletionSource() {
        if (!_state) return;
        TrySetCanceled();
        _state->Release();
    }
    TaskCompletionSource(TaskCompletionSource&& o) noexcept : _state(std::exchange(o._state, nullptr)) {}
    TaskCompletionSource& operator=(TaskCompletionSource&& o) noexcept {
        TaskCompletionSource(std::move(o)).Swap(*this);
        return *this;
    }
    TaskCompletionSource(const TaskCompletionSource&) = delete;
    TaskCompletionSource& operator=(const TaskCompletionSource&) = delete;

    Task<T> GetTask() const { return Task<T>(_state); }
    bool IsDone() const { return !_state || _state->IsDone(); }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        if (IsDone()) return false;
        static_cast<detail::TaskState<T>*>(_state)->value.emplace(std::move(value));
        return Finish(TaskStatus::Succeeded);
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        if (IsDone()) return false;
        return Finish(TaskStatus::Succeeded);
    }
    bool TrySetException(std::exception_ptr error) {
        if (IsDone()) return false;
        _state->error = std::move(error);
        return Finish(TaskStatus::Faulted);
    }
    bool TrySetCanceled() {
        if (IsDone()) return false;
        return Finish(TaskStatus::Canceled);
    }

private:
    void Swap(TaskCompletionSource& o) noexcept { std::swap(_state, o._state); }
    bool Finish(TaskStatus status) {
        detail::TaskStateBase* s = _state;
        s->AddRef();  // a woken awaiter may destroy this source
        s->status = status;
        s->Complete();
        s->Release();
        return true;
    }
    detail::TaskStateBase* _state;
};

}  // namespace Engine
