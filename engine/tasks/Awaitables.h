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

struct DelayAwaiter : TimerNode {
    DelayAwaiter(double s, TimeKind k, CancellationToken t) : seconds(s), kind(k), token(std::move(t)) {}
    bool await_ready() {
        canceled = token.IsCancellationRequested();
        return canceled;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        SchedulerOf(p).AddDelay(*this, seconds, kind);
        Bind(p, token);
    }
    void await_resume() { Finish(); }

    double seconds;
    TimeKind kind;
    CancellationToken token;
};

struct FramesAwaiter : TimerNode {
    FramesAwaiter(int n, CancellationToken t) : frames(n), token(std::move(t)) {}
    bool await_ready() {
        canceled = token.IsCancellationRequested();
        return canceled;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        SchedulerOf(p).AddFrames(*this, frames);
        Bind(p, token);
    }
    void await_resume() { Finish(); }

    int frames;
    CancellationToken token;
};

struct PhaseAwaiter : WaitNode {
    PhaseAwaiter(FramePhase ph, CancellationToken t) : phase(ph), token(std::move(t)) {}
    bool await_ready() {
        canceled = token.IsCancellationRequested();
        return canceled;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        SchedulerOf(p).AddPhaseWait(*this, phase);
        Bind(p, token);
    }
    void await_resume() { Finish(); }

    FramePhase phase;
    CancellationToken token;
};

template <class F>
struct WaitUntilAwaiter final : PollNode {
    WaitUntilAwaiter(F p, PollTiming t, CancellationToken c) : predicate(std::move(p)), timing(t), token(std::move(c)) {}
    bool await_ready() {
        canceled = token.IsCancellationRequested();
        return canceled || static_cast<bool>(predicate());
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = PromiseOf(h);
        SchedulerOf(p).AddPoll(*this, timing);
        Bind(p, token);
    }
    void await_resume() { Finish(); }
    bool Poll() override { return static_cast<bool>(predicate()); }

    F predicate;
    PollTiming timing;
    CancellationToken token;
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
