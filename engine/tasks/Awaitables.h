#pragma once
#include <cstdint>
#include <utility>

#include "tasks/TaskScheduler.h"

// The waits a task can `co_await`. Each takes an optional token: canceling it ends the wait
// (and so the task, unless it catches OperationCanceled) as canceled; a token already
// canceled ends the wait without suspending.

namespace Engine {

namespace detail {

inline TaskScheduler& SchedulerOf(PromiseBase& p) {
    if (!p.scheduler) throw std::logic_error("engine waits need a running Application");
    return *p.scheduler;
}

// The shape every scheduler wait shares: a token already canceled ends it without suspending,
// Derived::Register files it with the scheduler, and the token is bound while it waits.
template <class Derived, class Node>
struct TokenWait : Node {
    explicit TokenWait(CancellationToken t) : token(std::move(t)) {}
    bool await_ready() {
        this->canceled = token.IsCancellationRequested();
        return this->canceled;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        static_cast<Derived*>(this)->Register(SchedulerOf(p));
        this->Bind(p, token);
    }
    void await_resume() { this->Finish(); }

    CancellationToken token;
};

struct DelayAwaiter : TokenWait<DelayAwaiter, TimerNode> {
    DelayAwaiter(double s, TimeKind k, CancellationToken t) : TokenWait(std::move(t)), seconds(s), kind(k) {}
    void Register(TaskScheduler& scheduler) { scheduler.AddDelay(*this, seconds, kind); }

    double seconds;
    TimeKind kind;
};

struct FramesAwaiter : TokenWait<FramesAwaiter, TimerNode> {
    FramesAwaiter(int n, CancellationToken t) : TokenWait(std::move(t)), frames(n) {}
    void Register(TaskScheduler& scheduler) { scheduler.AddFrames(*this, frames); }

    int frames;
};

struct PhaseAwaiter : TokenWait<PhaseAwaiter, WaitNode> {
    PhaseAwaiter(FramePhase ph, CancellationToken t) : TokenWait(std::move(t)), phase(ph) {}
    void Register(TaskScheduler& scheduler) { scheduler.AddPhaseWait(*this, phase); }

    FramePhase phase;
};

template <class F>
struct WaitUntilAwaiter final : TokenWait<WaitUntilAwaiter<F>, PollNode> {
    using Base = TokenWait<WaitUntilAwaiter<F>, PollNode>;
    WaitUntilAwaiter(F p, PollTiming t, CancellationToken c) : Base(std::move(c)), predicate(std::move(p)), timing(t) {}
    // A condition that already holds completes without suspending.
    bool await_ready() { return Base::await_ready() || static_cast<bool>(predicate()); }
    void Register(TaskScheduler& scheduler) { scheduler.AddPoll(*this, timing); }
    bool Poll() override { return static_cast<bool>(predicate()); }

    F predicate;
    PollTiming timing;
};

}  // namespace detail

// Seconds of scaled game time (counted in FrameTasks); a length of 0 still yields one frame.
inline detail::DelayAwaiter Delay(double seconds, CancellationToken token = {}) {
    return detail::DelayAwaiter(seconds, TimeKind::Scaled, std::move(token));
}
inline detail::DelayAwaiter Delay(double seconds, TimeKind kind, CancellationToken token = {}) {
    return detail::DelayAwaiter(seconds, kind, std::move(token));
}
inline detail::DelayAwaiter DelayMs(int64_t milliseconds, CancellationToken token = {}) {
    return detail::DelayAwaiter(static_cast<double>(milliseconds) / 1000.0, TimeKind::Scaled, std::move(token));
}
inline detail::DelayAwaiter DelayMs(int64_t milliseconds, TimeKind kind, CancellationToken token = {}) {
    return detail::DelayAwaiter(static_cast<double>(milliseconds) / 1000.0, kind, std::move(token));
}
// Resumes in the FrameTasks phase `frames` frames later (at least one).
inline detail::FramesAwaiter Frames(int frames, CancellationToken token = {}) {
    return detail::FramesAwaiter(frames, std::move(token));
}
inline detail::FramesAwaiter NextFrame(CancellationToken token = {}) { return detail::FramesAwaiter(1, std::move(token)); }
// Resumes at the next occurrence of the phase (the next frame's, when awaited inside it),
// before that phase's hooks. Render runs headless only while a render is wanted.
inline detail::PhaseAwaiter Yield(FramePhase phase, CancellationToken token = {}) {
    return detail::PhaseAwaiter(phase, std::move(token));
}
// Resumes before the FixedUpdate callbacks of the next physics step (none run at time scale 0).
inline detail::PhaseAwaiter PhysicsStep(CancellationToken token = {}) {
    return detail::PhaseAwaiter(FramePhase::PhysicsTasks, std::move(token));
}
// Resumes at the end of this frame (after rendering, before deferred destruction).
inline detail::PhaseAwaiter EndOfFrame(CancellationToken token = {}) {
    return detail::PhaseAwaiter(FramePhase::EndOfFrame, std::move(token));
}
// Completes without suspending when the condition already holds; otherwise polls it every
// frame (in FrameTasks) or every physics step. A throwing condition faults the waiting task.
template <class F>
detail::WaitUntilAwaiter<F> WaitUntil(F condition, CancellationToken token = {}) {
    return detail::WaitUntilAwaiter<F>(std::move(condition), PollTiming::EveryFrame, std::move(token));
}
template <class F>
detail::WaitUntilAwaiter<F> WaitUntil(F condition, PollTiming timing, CancellationToken token = {}) {
    return detail::WaitUntilAwaiter<F>(std::move(condition), timing, std::move(token));
}

}  // namespace Engine
