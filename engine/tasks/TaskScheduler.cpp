#include "tasks/TaskScheduler.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "jobs/JobService.h"

namespace Engine {

namespace {
// Waits reach the scheduler on every await, so the current application's own scheduler is kept
// here too; it sets this when made and clears it when it ends, so it never outlives its run.
TaskScheduler* g_scheduler = nullptr;
// Task continuations run before other hooks of their phase.
constexpr int kHookOrder = -1000;
// Shorter delays are a yield to the next frame, so a zero-length delay still yields.
constexpr double kMinDelay = 1e-6;
}  // namespace

namespace detail {

TimerNode::~TimerNode() {
    if (heap) heap->Remove(*this);
}

void TimerNode::Detach() {
    if (heap) heap->Remove(*this);
}

void TimerHeap::Push(TimerNode& node, double due) {
    node.heap = this;
    _entries.push_back({due, _seq++, &node});
    node.heapIndex = _entries.size() - 1;
    SiftUp(_entries.size() - 1);
}

void TimerHeap::Remove(TimerNode& node) {
    size_t i = node.heapIndex;
    node.heap = nullptr;
    size_t last = _entries.size() - 1;
    if (i == last) {
        _entries.pop_back();
        return;
    }
    Entry moved = _entries[last];
    _entries.pop_back();
    Set(i, moved);
    if (i > 0 && Before(_entries[i], _entries[(i - 1) / 2]))
        SiftUp(i);
    else
        SiftDown(i);
}

TimerNode& TimerHeap::PopTop() {
    TimerNode& node = *_entries.front().node;
    Remove(node);
    return node;
}

void TimerHeap::SiftUp(size_t i) {
    Entry e = _entries[i];
    while (i > 0) {
        size_t parent = (i - 1) / 2;
        if (!Before(e, _entries[parent])) break;
        Set(i, _entries[parent]);
        i = parent;
    }
    Set(i, e);
}

void TimerHeap::SiftDown(size_t i) {
    Entry e = _entries[i];
    const size_t n = _entries.size();
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && Before(_entries[child + 1], _entries[child])) ++child;
        if (!Before(_entries[child], e)) break;
        Set(i, _entries[child]);
        i = child;
    }
    Set(i, e);
}

}  // namespace detail

TaskScheduler::TaskScheduler(Application& app) : _app(app) {
    g_scheduler = this;
    for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p) {
        auto phase = static_cast<FramePhase>(p);
        _hooks.push_back(app.AddHook(phase, [this, phase] { OnPhase(phase); }, kHookOrder));
    }
    auto& scenes = app.Scenes();
    _onUnloading = scenes.sceneUnloading.Add([this](Scene& s) { DestroyTasksOf(&s); });
    // Again after the objects went: their destruction callbacks may have started tasks.
    _onUnloaded = scenes.sceneUnloaded.Add([this](Scene& s) { DestroyTasksOf(&s); });
    _onShutdown = app.shuttingDown.Add([this] { DestroyAllTasks(); });
}

TaskScheduler::~TaskScheduler() {
    DestroyAllTasks();
    // Nothing runs any more: a frame still marked running was left suspended on a foreign awaitable.
    for (detail::PromiseBase* p : std::exchange(_pendingKills, {})) {
        p->running = false;
        KillNow(*p);
    }
    for (detail::TaskStateBase* s : _killedStates) s->Release();
    _killedStates.clear();
    _hooks.clear();
    if (g_scheduler == this) g_scheduler = nullptr;
}

TaskScheduler* TaskScheduler::Current() {
    if (g_scheduler) return g_scheduler;
    Application* app = Application::CurrentOrNull();
    return app ? &app->GetService<TaskScheduler>() : nullptr;
}

TaskScheduler& TaskScheduler::Instance() {
    if (TaskScheduler* s = Current()) return *s;
    throw std::logic_error("engine waits need a running Application");
}

size_t TaskScheduler::LiveTaskCount(const Scene* owner) const {
    size_t n = 0;
    auto& live = const_cast<detail::TaskList&>(_live);
    for (detail::TaskListNode* it = live.Front(); it && it != live.End(); it = it->next)
        if (static_cast<detail::PromiseBase*>(it)->owner == owner) ++n;
    return n;
}

size_t TaskScheduler::PendingTimerCount() const {
    return _frameTimers.Size() + _scaledTimers.Size() + _unscaledTimers.Size();
}

void TaskScheduler::DestroyTasksOf(const Scene* owner) { Kill(false, owner); }

void TaskScheduler::DestroyAllTasks() {
    // Destroying a frame runs its locals' destructors, which may start tasks of their own.
    for (int round = 0; round < 8 && _liveCount > _pendingKills.size(); ++round) Kill(true, nullptr);
}

void TaskScheduler::DestroyTasksOf(Component& owner) {
    std::vector<detail::PromiseBase*> victims;
    detail::TaskList& tasks = owner.OwnedTasks();
    for (detail::TaskListNode* it = tasks.Back(); it && it != tasks.End(); it = it->prev) {
        auto* p = static_cast<detail::OwnerLink*>(it)->promise;
        if (!p->killRequested) victims.push_back(p);
    }
    KillVictims(victims);
}

void TaskScheduler::Kill(bool all, const Scene* owner) {
    std::vector<detail::PromiseBase*> victims;
    // Newest first: a task goes before the tasks that started it.
    for (detail::TaskListNode* it = _live.Back(); it && it != _live.End(); it = it->prev) {
        auto* p = static_cast<detail::PromiseBase*>(it);
        if (p->killRequested) continue;
        if (all || (p->ownerComponent ? p->ownerComponent->GetScene() : p->owner) == owner) victims.push_back(p);
    }
    KillVictims(victims);
}

void TaskScheduler::KillVictims(std::vector<detail::PromiseBase*>& victims) {
    if (victims.empty()) return;
    // Marked first, so a victim woken by another's destruction is not resumed.
    for (auto* p : victims) p->killRequested = true;
    for (auto* p : victims) {
        if (p->running)
            _pendingKills.push_back(p);
        else
            KillNow(*p);
    }
}

void TaskScheduler::KillNow(detail::PromiseBase& p) {
    if (detail::WaitNode* w = p.wait) {
        p.wait = nullptr;
        w->Detach();
        w->registration.Dispose();
        w->waiter = nullptr;
    }
    detail::TaskStateBase* s = p.state;
    p.state = nullptr;
    if (s->status == TaskStatus::Pending) s->status = TaskStatus::Canceled;
    p.handle.destroy();
    // Whoever awaits it from elsewhere learns it was canceled in the next FrameTasks phase,
    // not in the middle of the unload.
    if (!s->listeners.Empty())
        _killedStates.push_back(s);
    else
        s->Release();
}

void TaskScheduler::ProcessPendingKills() {
    if (_pendingKills.empty()) return;
    auto kills = std::move(_pendingKills);
    _pendingKills.clear();
    for (auto* p : kills) {
        if (p->running)
            _pendingKills.push_back(p);
        else
            KillNow(*p);
    }
}

void TaskScheduler::Track(detail::PromiseBase& p) {
    _live.PushBack(p);
    ++_liveCount;
}

void TaskScheduler::Untrack(detail::PromiseBase& p) {
    if (p.Linked()) {
        p.Unlink();
        --_liveCount;
    }
    if (p.killRequested) {
        auto it = std::find(_pendingKills.begin(), _pendingKills.end(), &p);
        if (it != _pendingKills.end()) _pendingKills.erase(it);
    }
}

double TaskScheduler::CurrentFrameIndex() const {
    // Between frames, a wait counts from the frame that just ended.
    auto frame = static_cast<double>(_app.Time().frameCount);
    return _app.InFrame() ? frame : frame - 1.0;
}

void TaskScheduler::AddDelay(detail::TimerNode& node, double seconds, TimeKind kind) {
    if (!(seconds >= kMinDelay)) {
        AddFrames(node, 1);
        return;
    }
    const TimeState& t = _app.Time();
    // Frame deltas are floats summed in a double: allow for their rounding, never a whole frame.
    double tolerance = std::min(1e-5 * std::max(1.0, seconds), 0.5 * seconds);
    double start = kind == TimeKind::Scaled ? t.time : t.unscaledTime;
    (kind == TimeKind::Scaled ? _scaledTimers : _unscaledTimers).Push(node, start + seconds - tolerance);
}

void TaskScheduler::AddFrames(detail::TimerNode& node, int frames) {
    _frameTimers.Push(node, CurrentFrameIndex() + std::max(1, frames));
}

void TaskScheduler::AddPhaseWait(detail::WaitNode& node, FramePhase phase) {
    _phaseWaits.at(static_cast<size_t>(phase)).PushBack(node);
}

void TaskScheduler::AddPoll(detail::PollNode& node, PollTiming timing) {
    (timing == PollTiming::EveryFrame ? _framePolls : _stepPolls).PushBack(node);
}

void TaskScheduler::AddReady(detail::WaitNode& node) { _ready.PushBack(node); }

void TaskScheduler::PostToWorker(std::shared_ptr<detail::WorkerJob> job) {
    _app.GetService<JobService>().Parallel().Post([job](Job&) { job->Run(); },
                                                  [job] {
                                                      if (detail::WaitNode* node = job->node) {
                                                          job->node = nullptr;
                                                          node->Wake();
                                                      }
                                                  });
}

void TaskScheduler::OnPhase(FramePhase phase) {
    ProcessPendingKills();
    switch (phase) {
        case FramePhase::PhysicsTasks: RunPhysicsTasks(); break;
        case FramePhase::FrameTasks: RunFrameTasks(); break;
        default: RunList(_phaseWaits[static_cast<size_t>(phase)]); break;
    }
}

void TaskScheduler::RunPhysicsTasks() {
    RunList(_phaseWaits[static_cast<size_t>(FramePhase::PhysicsTasks)]);
    RunPolls(_stepPolls);
}

void TaskScheduler::RunFrameTasks() {
    if (!_killedStates.empty()) {
        auto states = std::move(_killedStates);
        _killedStates.clear();
        for (detail::TaskStateBase* s : states) {
            s->NotifyListeners();
            s->Release();
        }
    }
    RunList(_ready);
    RunList(_phaseWaits[static_cast<size_t>(FramePhase::FrameTasks)]);
    RunTimers(_frameTimers, CurrentFrameIndex());
    RunTimers(_scaledTimers, _app.Time().time);
    RunTimers(_unscaledTimers, _app.Time().unscaledTime);
    RunPolls(_framePolls);
}

void TaskScheduler::RunList(detail::TaskList& list) {
    if (list.Empty()) return;
    // Waits added while these run wait for the next occurrence.
    detail::TaskList due;
    list.MoveAllTo(due);
    while (detail::TaskListNode* n = due.Front()) {
        n->Unlink();
        static_cast<detail::TaskLink*>(n)->Fire();
    }
}

void TaskScheduler::RunTimers(detail::TimerHeap& heap, double now) {
    // A timer added while these run is due in a later frame, so this ends.
    while (!heap.Empty() && heap.TopDue() <= now) heap.PopTop().Fire();
}

void TaskScheduler::RunPolls(detail::TaskList& list) {
    if (list.Empty()) return;
    detail::TaskList pending;
    detail::TaskList keep;
    list.MoveAllTo(pending);
    while (detail::TaskListNode* n = pending.Front()) {
        auto* node = static_cast<detail::PollNode*>(n);
        // Linked while it polls, so a cancellation from inside the condition finds it.
        keep.PushBack(*node);
        bool done;
        {
            detail::PromiseBase& waiter = *node->waiter;
            std::optional<Application::OwnerScope> scope;
            if (waiter.ownerComponent)
                scope.emplace(_app, *waiter.ownerComponent);
            else
                scope.emplace(_app, waiter.owner);
            try {
                done = node->Poll();
            } catch (...) {
                node->error = std::current_exception();
                done = true;
            }
        }
        if (done && node->Linked()) {
            node->Unlink();
            node->Wake();
        }
    }
    list.PrependAll(keep);
}

}  // namespace Engine
