#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "core/Application.h"
#include "core/Event.h"
#include "tasks/Task.h"

namespace Engine {

// Which clock a delay counts: scaled game time stops while the time scale is 0.
enum class TimeKind { Scaled, Unscaled };
// When a wait-until polls its condition.
enum class PollTiming { EveryFrame, EveryPhysicsStep };

namespace detail {

class TimerHeap;

// A wait ordered by a due value (seconds of one clock, or a frame index).
struct TimerNode : WaitNode {
    ~TimerNode();
    void Detach() override;
    TimerHeap* heap = nullptr;
    size_t heapIndex = 0;
};

// A wait-until: polled until its condition holds.
struct PollNode : WaitNode {
    virtual bool Poll() = 0;

protected:
    ~PollNode() = default;
};

// Work for a worker thread (the job service's parallel queue). Run fills the result; the main
// thread wakes `node` afterwards.
struct WorkerJob {
    virtual ~WorkerJob() = default;
    virtual void Run() noexcept = 0;
    WaitNode* node = nullptr;  // main thread only; null once the waiter let go
};

// A binary min-heap of timers by (due, insertion order); each node knows its slot, so a
// canceled or destroyed wait leaves in O(log n) and a pending wait costs nothing per frame.
class TimerHeap {
public:
    void Push(TimerNode& node, double due);
    void Remove(TimerNode& node);
    bool Empty() const { return _entries.empty(); }
    size_t Size() const { return _entries.size(); }
    double TopDue() const { return _entries.front().due; }
    TimerNode& PopTop();

private:
    struct Entry {
        double due;
        uint64_t seq;
        TimerNode* node;
    };
    static bool Before(const Entry& a, const Entry& b) { return a.due < b.due || (a.due == b.due && a.seq < b.seq); }
    void Set(size_t i, const Entry& e) {
        _entries[i] = e;
        e.node->heapIndex = i;
    }
    void SiftUp(size_t i);
    void SiftDown(size_t i);
    std::vector<Entry> _entries;
    uint64_t _seq = 0;
};


}  // namespace detail

// Runs task continuations in their frame phases, owns the bookkeeping of suspended tasks,
// and destroys a scene's tasks when the scene unloads (and every task at shutdown).
//
// Where continuations run: PhysicsTasks (per physics step: physics-step waits, then
// per-step wait-untils); FrameTasks (canceled-by-unload notifications, worker and scene-load
// completions, yields to FrameTasks, frame waits, scaled delays, unscaled delays, per-frame
// wait-untils); EndOfFrame; and a yield to any other phase at the start of that phase's hooks.
class TaskScheduler : public Service {
public:
    explicit TaskScheduler(Application& app);
    ~TaskScheduler() override;

    // The running application's scheduler (made on first use); null without an application.
    static TaskScheduler* Current();
    // As Current, but throws std::logic_error without an application.
    static TaskScheduler& Instance();
    Application& App() const { return _app; }

    // Suspended or running task frames (all, or those of one owner; null owner = the application).
    size_t LiveTaskCount() const { return _liveCount; }
    size_t LiveTaskCount(const Scene* owner) const;
    size_t PendingTimerCount() const;
    // Destroys the suspended frames without running another step (what a scene unload does).
    // A task a component owns goes with the scene the component is in now.
    void DestroyTasksOf(const Scene* owner);
    // The tasks the component owns (what its destruction does); one still running goes at its
    // next suspension.
    void DestroyTasksOf(Component& owner);
    void DestroyAllTasks();

    // Used by the engine's awaitables.
    void AddDelay(detail::TimerNode& node, double seconds, TimeKind kind);
    void AddFrames(detail::TimerNode& node, int frames);
    void AddPhaseWait(detail::WaitNode& node, FramePhase phase);
    void AddPoll(detail::PollNode& node, PollTiming timing);
    // Wakes the node in the next FrameTasks phase.
    void AddReady(detail::WaitNode& node);
    void PostToWorker(std::shared_ptr<detail::WorkerJob> job);
    void Track(detail::PromiseBase& promise);
    void Untrack(detail::PromiseBase& promise);

private:
    void OnPhase(FramePhase phase);
    void RunFrameTasks();
    void RunPhysicsTasks();
    void RunList(detail::TaskList& list);
    void RunPolls(detail::TaskList& list);
    void RunTimers(detail::TimerHeap& heap, double now);
    void Kill(bool all, const Scene* owner);
    void KillVictims(std::vector<detail::PromiseBase*>& victims);
    void KillNow(detail::PromiseBase& promise);
    void ProcessPendingKills();
    double CurrentFrameIndex() const;

    Application& _app;
    std::vector<Subscription> _hooks;
    Subscription _onUnloading;
    Subscription _onUnloaded;
    Subscription _onShutdown;
    detail::TaskList _live;
    size_t _liveCount = 0;
    std::vector<detail::PromiseBase*> _pendingKills;
    std::vector<detail::TaskStateBase*> _killedStates;
    detail::TimerHeap _frameTimers;
    detail::TimerHeap _scaledTimers;
    detail::TimerHeap _unscaledTimers;
    std::array<detail::TaskList, static_cast<size_t>(FramePhase::Count)> _phaseWaits;
    detail::TaskList _framePolls;
    detail::TaskList _stepPolls;
    detail::TaskList _ready;
};

// Runs `fn` with the application as the current owner, so the tasks it starts outlive the
// scene whose callback is running (saving, loading the next scene):
// `RunUnderApplication([this] { return SaveAsync(); }).Forget();`
template <class F>
decltype(auto) RunUnderApplication(F&& fn) {
    Application::OwnerScope scope(Application::Current(), nullptr);
    return std::forward<F>(fn)();
}
// Runs `fn` with the current scene (and no component) as owner, so the tasks it starts go on
// after the component whose callback is running is destroyed, and end with the scene.
template <class F>
decltype(auto) RunUnderScene(F&& fn) {
    Application& app = Application::Current();
    Application::OwnerScope scope(app, app.CurrentOwner());
    return std::forward<F>(fn)();
}

}  // namespace Engine
