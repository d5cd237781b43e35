/*
 * Carries a task coroutine from its creation to its end: the promise joins the scheduler and its
 * owner, a wait node suspends and later wakes it, and finishing publishes the outcome to the
 * listeners. The reference-counted outcome is separate from the coroutine frame, so it can be read
 * once the frame is gone. A wait goes through Bind, then either Wake or OnCanceled; whichever
 * comes first clears the waiter, and the other then does nothing.
 */
#include "tasks/Task.h"

#include "core/Application.h"
#include "core/Component.h"
#include "core/Log.h"
#include "tasks/TaskScheduler.h"

namespace Engine {

const char* TaskStatusName(TaskStatus status) {
    switch (status) {
        case TaskStatus::Pending: return "Pending";
        case TaskStatus::Succeeded: return "Succeeded";
        case TaskStatus::Faulted: return "Faulted";
        case TaskStatus::Canceled: return "Canceled";
    }
    return "?";
}

namespace detail {

std::string DescribeException(const std::exception_ptr& error) {
    if (!error) return "no exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

TaskStateBase::~TaskStateBase() {
    if (status == TaskStatus::Faulted && !observed)
        Log::Error("Unobserved task fault: " + DescribeException(error));
}

// Must be called while an exception is being handled, since the bare throw rethrows the current
// one to sort cancellation from faults.
void TaskStateBase::SetCurrentException() noexcept {
    try {
        throw;
    } catch (const OperationCanceled&) {
        status = TaskStatus::Canceled;
    } catch (...) {
        status = TaskStatus::Faulted;
        error = std::current_exception();
    }
}

void TaskStateBase::Complete() {
    if (status == TaskStatus::Faulted && forgotten && !observed) {
        // Marked as observed so the destructor does not log the same fault a second time.
        observed = true;
        Log::Error("Task faulted: " + DescribeException(error));
    }
    NotifyListeners();
}

void TaskStateBase::NotifyListeners() {
    if (listeners.Empty()) return;
    // A woken listener may drop the last handle to this task; the extra reference keeps the list
    // alive until the loop ends.
    AddRef();
    // Starts from the front each time, because firing one listener can destroy others and unlink
    // them.
    while (TaskListNode* n = listeners.Front()) {
        n->Unlink();
        static_cast<TaskLink*>(n)->Fire();
    }
    Release();
}

PromiseBase::PromiseBase(TaskStateBase* s) : state(s) {
    state->AddRef();
    if (Application* app = Application::CurrentOrNull()) {
        owner = app->CurrentOwner();
        scheduler = TaskScheduler::Current();
        if (scheduler) scheduler->Track(*this);
        // A component being destroyed owns nothing new: what its last callbacks start is its scene's.
        Component* component = app->CurrentComponent();
        if (component && !component->IsDestroyed() && scheduler) {
            ownerComponent = component;
            ownerLink.promise = this;
            component->OwnedTasks().PushBack(ownerLink);
        }
    }
}

void PromiseBase::AdoptOwner(Component& component) {
    if (!scheduler || component.IsDestroyed() || ownerComponent == &component) return;
    ownerComponent = &component;
    owner = component.GetScene();
    ownerLink.promise = this;
    component.OwnedTasks().PushBack(ownerLink);
}

PromiseBase::~PromiseBase() {
    if (scheduler) scheduler->Untrack(*this);
    if (state) {
        // Still pending here means the frame was destroyed before the coroutine ended, so
        // remaining handles see Canceled.
        if (state->status == TaskStatus::Pending) state->status = TaskStatus::Canceled;
        state->Release();
    }
}

void ResumeTask(PromiseBase& p) {
    // Its scene went while it was running; the scheduler destroys it instead.
    if (p.killRequested) return;
    p.running = true;
    if (p.scheduler) {
        if (p.ownerComponent) {
            Application::OwnerScope scope(p.scheduler->App(), *p.ownerComponent);
            // The coroutine may run to its end and destroy its frame in here, so p must not be
            // used after resume returns.
            p.handle.resume();
        } else {
            Application::OwnerScope scope(p.scheduler->App(), p.owner);
            p.handle.resume();
        }
    } else {
        p.handle.resume();
    }
}

void FinishTask(PromiseBase& p) noexcept {
    TaskStateBase* s = p.state;
    // Takes over the promise's reference; with null here, the promise destructor leaves the
    // outcome alone and the Release below balances the count.
    p.state = nullptr;
    if (s->status == TaskStatus::Pending) s->status = TaskStatus::Succeeded;
    p.handle.destroy();
    s->Complete();
    s->Release();
}

void WaitNode::Bind(PromiseBase& p, const CancellationToken& token) {
    waiter = &p;
    p.wait = this;
    p.running = false;
    if (token.CanBeCanceled()) registration = token.Register([this] { OnCanceled(); });
}

void WaitNode::Wake() {
    registration.Dispose();
    PromiseBase* p = waiter;
    if (!p) return;
    // Cleared before resuming, since this node lives in the awaiting frame and may be gone when
    // ResumeTask returns.
    waiter = nullptr;
    p->wait = nullptr;
    ResumeTask(*p);
}

void WaitNode::OnCanceled() {
    if (!waiter) return;
    // Lets go of the event source first, so the event cannot wake this node later; the flag then
    // makes Finish throw OperationCanceled on resumption.
    Detach();
    canceled = true;
    Wake();
}

}  // namespace detail

std::exception_ptr TaskBase::Exception() const {
    if (!_state) return nullptr;
    _state->observed = true;
    return _state->error;
}

void TaskBase::Forget() {
    if (!_state) return;
    _state->forgotten = true;
    // Covers a fault that has already happened; a later one is logged by Complete through the
    // forgotten flag.
    if (_state->status == TaskStatus::Faulted && !_state->observed) {
        _state->observed = true;
        Log::Error("Task faulted: " + detail::DescribeException(_state->error));
    }
    _state->Release();
    _state = nullptr;
}

}  // namespace Engine
