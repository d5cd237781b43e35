#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/AnimationCurve.h"
#include "core/Math.h"
#include "tasks/Task.h"
#include "tween/Ease.h"

namespace Engine {

class Component;

class Object;
class Transform;
class TweenRunner;

enum class LoopType { Restart, Yoyo };
// Scaled: the game clock (stops at time scale 0). Unscaled: the real clock. Physics: once per
// fixed step, by the fixed step, before the world steps.
enum class TweenUpdate { Scaled, Unscaled, Physics };
// Shortest: turn the shorter way to the angle. Full: turn the whole numeric difference, so
// 0 -> 720 spins twice.
enum class RotateMode { Shortest, Full };

class TweenAwaiter;

// A handle to one running tween. It is a generation-checked id, never a pointer: once the tween
// has finished or was killed, every call on an old handle is a harmless no-op and IsActive()
// is false. Setters return the handle so a tween reads as one chained statement:
//   Tween::Move(t, {1, 2}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
// Start values are taken when the tween starts (after its delay), not when it is made.
class Tween {
public:
    Tween() = default;

    // --- transforms; the target is the transform's game object
    static Tween Move(Transform& target, Vector3 to, float duration);
    static Tween LocalMove(Transform& target, Vector3 to, float duration);
    static Tween Rotate(Transform& target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(Transform& target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween Scale(Transform& target, Vector3 to, float duration);
    static Tween Scale(Transform& target, float to, float duration) { return Scale(target, Vector3{to, to, to}, duration); }
    // Swings out by strength and back, decaying, and ends on the start value. vibrato: swings per
    // second; elasticity 0..1: how far each swing goes past the start on the way back.
    static Tween PunchPosition(Transform& target, Vector3 strength, float duration, int vibrato = 10,
                               float elasticity = 1.f);
    static Tween PunchScale(Transform& target, Vector3 strength, float duration, int vibrato = 10,
                            float elasticity = 1.f);
    static Tween PunchRotation(Transform& target, float degrees, float duration, int vibrato = 10,
                               float elasticity = 1.f);
    // Random jitter of the local value, ends on the start value. strength per axis; vibrato:
    // direction changes per second; randomness 0..180 degrees of variation between changes;
    // fadeOut: the jitter decays to nothing over the tween.
    static Tween ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90.f, bool fadeOut = true);
    static Tween ShakeScale(Transform& target, float duration, Vector3 strength, int vibrato = 10,
                            float randomness = 90.f, bool fadeOut = true);
    static Tween ShakeRotation(Transform& target, float duration, float degrees, int vibrato = 10,
                               float randomness = 90.f, bool fadeOut = true);
    // World-space hops to end: the straight line from start to end plus numJumps arcs of the
    // given height (above the line) along it.
    static Tween Jump(Transform& target, Vector3 end, float height, int numJumps, float duration);

    // --- values
    // From the getter's value at start to `to`.
    static Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static Tween Float(float from, float to, float duration, std::function<void(float)> setter);
    static Tween Vector(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                        float duration);
    // Does nothing for `seconds`, then completes (a timer for OnComplete or co_await).
    static Tween Delay(float seconds);

    // Kills every tween whose target is this object (transform tweens: its game object).
    // Returns how many were killed.
    static int KillAll(const Object& target, bool complete = false);
    static int KillAll(const Transform& target, bool complete = false);
    static int KillAllWithId(const void* id, bool complete = false);
    static int RunningCount();

    // --- settings (ignored on a dead handle)
    Tween& SetEase(Ease ease);
    // An authored curve over 0..1 in place of a standard ease.
    Tween& SetEase(AnimationCurve curve);
    // count: total cycles (1 = once), -1 = forever. Yoyo plays every second cycle backwards.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(TweenUpdate mode);
    // End values relative to the start values (Move by, Rotate by, ...).
    Tween& SetRelative(bool relative = true);
    // Ties the tween to an object: KillAll finds it, and it stops once the object is destroyed.
    Tween& SetTarget(const Object& target);
    // Ends the tween (a plain kill) when the component is destroyed, at once if it already is.
    Tween& OwnedBy(Component& owner);
    // An identity for KillAllWithId, without a lifetime check.
    Tween& SetId(const void* id);
    // Runs once after the last cycle, or when killed with complete = true. Not on plain kills.
    Tween& OnComplete(std::function<void()> callback);
    // Runs after every finished cycle (also the last).
    Tween& OnStepComplete(std::function<void()> callback);
    // Runs after each applied update.
    Tween& OnUpdate(std::function<void()> callback);
    // Runs whenever the tween ends for any reason (complete, kill, target destroyed).
    Tween& OnKill(std::function<void()> callback);

    // complete = true jumps to the end value and runs OnComplete; false leaves the value where
    // it is and runs no completion.
    void Kill(bool complete = false);
    // Same as Kill(true).
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds played in the current cycle (0 while delayed); -1 on a dead handle.
    float Elapsed() const;
    int CompletedLoops() const;
    float Duration() const;

    // co_await tween: resumes when the tween ends; the result is true if it completed, false if
    // it was killed without completing or its target was destroyed. Awaiting a handle whose tween
    // has already ended resumes at once with false. Works in engine tasks (resuming under the
    // task's owner) and in any other coroutine.
    TweenAwaiter operator co_await() const;
    TweenAwaiter Completion() const;
    // The same as a task, e.g. for co_await t.AwaitCompletion().WithCancellation(token) or
    // WhenAll. Completed with false at once for a dead handle; canceled if the runner goes first.
    Task<bool> AwaitCompletion() const;

    bool operator==(const Tween&) const = default;
    uint32_t Index() const { return _index; }
    uint32_t Generation() const { return _generation; }

private:
    friend class TweenRunner;
    friend class TweenAwaiter;
    Tween(uint32_t runner, uint32_t index, uint32_t generation) : _runner(runner), _index(index), _generation(generation) {}
    TweenRunner* Runner() const;

    uint32_t _runner = 0;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

// Suspends a coroutine until a tween ends. Safe when the coroutine is destroyed while waiting
// (its frame's awaiter deregisters itself) and when the tween runner goes away first.
class TweenAwaiter {
public:
    explicit TweenAwaiter(Tween tween) : _tween(tween) {}
    TweenAwaiter(const TweenAwaiter&) = delete;
    TweenAwaiter& operator=(const TweenAwaiter&) = delete;
    ~TweenAwaiter();

    bool await_ready() const noexcept { return !_tween.IsActive(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
        if constexpr (std::is_base_of_v<detail::PromiseBase, P>) {
            // An engine task waits the scheduler's way, so it resumes under its owner and dies
            // with its scene.
            _task = _tween.AwaitCompletion();
            _inner.emplace(detail::TaskAccess::State(_task), false);
            if (_inner->await_ready()) return false;
            _inner->await_suspend(handle);
            return true;
        } else {
            return SuspendPlain(handle);
        }
    }
    bool await_resume() {
        if (_inner) return _inner->await_resume();
        return _completed;
    }

    // Used by the runner.
    void Finish(bool completed) {
        _completed = completed;
        _waitId = 0;
    }

private:
    bool SuspendPlain(std::coroutine_handle<> handle);

    Tween _tween;
    uint64_t _waitId = 0;
    bool _completed = false;
    Task<bool> _task;
    std::optional<detail::TaskAwaiter<bool>> _inner;
};

}  // namespace Engine
