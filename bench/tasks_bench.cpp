// Frame cost with many components and pending waits, and the cost of one task suspension.
// Allocations are counted with a replaced global operator new: a pending delay must add none
// per frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/Application.h"
#include "core/GameObject.h"
#include "tasks/Tasks.h"

namespace {
std::atomic<size_t> g_allocations{0};
// Out of line, so the compiler does not pair an inlined free with a new it can see.
[[gnu::noinline]] void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using namespace Engine;

class Spinner : public Component {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

Task<> LongDelay() { co_await Delay(1e6); }

Task<> YieldForever() {
    for (;;) co_await Yield(FramePhase::FrameTasks);
}

constexpr int kCount = 1000;

void AddSpinners(int n) {
    for (int i = 0; i < n; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
}

// Runs frames and reports allocations per frame alongside the time.
void MeasureFrames(benchmark::State& state, Application& app) {
    app.RunFrames(3);  // starts done, vectors grown
    size_t before = g_allocations.load();
    for (auto _ : state) app.Step();
    size_t allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_EmptyFrame(benchmark::State& state) {
    Application app;
    app.GetService<TaskScheduler>();
    MeasureFrames(state, app);
}
BENCHMARK(BM_EmptyFrame);

void BM_Frame1000Components(benchmark::State& state) {
    Application app;
    app.GetService<TaskScheduler>();
    AddSpinners(kCount);
    MeasureFrames(state, app);
}
BENCHMARK(BM_Frame1000Components);

// The target: under 50 us, and no allocation per frame from the pending delays.
void BM_Frame1000ComponentsAnd1000Delays(benchmark::State& state) {
    Application app;
    AddSpinners(kCount);
    for (int i = 0; i < kCount; ++i) LongDelay().Forget();
    MeasureFrames(state, app);
}
BENCHMARK(BM_Frame1000ComponentsAnd1000Delays);

// Pending delays alone, against the empty frame: the difference is what they cost per frame.
void BM_Frame1000PendingDelaysAllocations(benchmark::State& state) {
    Application app;
    app.GetService<TaskScheduler>();
    app.RunFrames(3);
    size_t before = g_allocations.load();
    app.RunFrames(100);
    size_t baseline = g_allocations.load() - before;
    for (int i = 0; i < kCount; ++i) LongDelay().Forget();
    app.RunFrames(3);
    before = g_allocations.load();
    app.RunFrames(100);
    size_t withDelays = g_allocations.load() - before;
    if (withDelays != baseline) state.SkipWithError("pending delays allocate per frame");
    for (auto _ : state) app.Step();
    state.counters["extra_allocs_per_100_frames"] =
        benchmark::Counter(static_cast<double>(withDelays) - static_cast<double>(baseline));
}
BENCHMARK(BM_Frame1000PendingDelaysAllocations);

// 1000 tasks suspend and resume once per frame; per item = one suspend + resume.
void BM_TaskSuspendResume(benchmark::State& state) {
    Application app;
    for (int i = 0; i < kCount; ++i) YieldForever().Forget();
    app.RunFrames(3);
    size_t before = g_allocations.load();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) app.Step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_resume"] =
        benchmark::Counter(seconds * 1e9 / (static_cast<double>(state.iterations()) * kCount));
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TaskSuspendResume);

Task<int> AwaitSource(Task<int> source) { co_return co_await source; }

// A whole task life: start, suspend on a completion source, resume, complete.
void BM_TaskStartSuspendResumeComplete(benchmark::State& state) {
    Application app;
    app.GetService<TaskScheduler>();
    for (auto _ : state) {
        TaskCompletionSource<int> source;
        Task<int> task = AwaitSource(source.GetTask());
        source.TrySetResult(1);
        benchmark::DoNotOptimize(task.Result());
    }
}
BENCHMARK(BM_TaskStartSuspendResumeComplete);

}  // namespace

BENCHMARK_MAIN();
