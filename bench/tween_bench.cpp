// One update of 2,000 running tweens (the target is under 100 us).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "tween/Tween.h"
#include "tween/TweenRunner.h"

using namespace Engine;

namespace {

constexpr int kTweens = 2000;

// Long infinite loops, so every tween is mid-flight in every measured update.
void MakeTweens(std::vector<GameObject*>& objects, bool mixed) {
    for (int i = 0; i < kTweens; ++i) {
        GameObject* go = GameObject::Create("item");
        objects.push_back(go);
        Transform& t = go->transform();
        Tween tween;
        // Without mixing, every tween takes case 0. With it, i % 5 deals the five kinds out
        // evenly, 400 of each: i = 7 gives a punch scale, i = 9 a float tween.
        switch (mixed ? i % 5 : 0) {
            case 0: tween = Tween::Move(t, {static_cast<float>(i % 17), 3.f, 0.f}, 2.f); break;
            case 1: tween = Tween::Scale(t, 1.5f, 1.f); break;
            case 2: tween = Tween::PunchScale(t, {0.2f, 0.2f, 0.f}, 0.5f, 10, 1.f); break;
            case 3: tween = Tween::Jump(t, {2.f, 0.f, 0.f}, 1.f, 1, 0.5f); break;
            case 4: {
                // The setter and the OnKill callback share this heap float, which must outlive
                // MakeTweens; it is freed only when the tween is killed.
                float* sink = new float(0.f);
                tween = Tween::Float(0.f, 1.f, 1.f, [sink](float v) { *sink = v; }).OnKill([sink] { delete sink; });
                break;
            }
        }
        tween.SetLoops(-1, LoopType::Yoyo);
    }
}

// Setup stays outside the timed loop, so one iteration is one update of all 2,000 tweens: 100 us
// would be 50 ns per tween.
void Run(benchmark::State& state, bool mixed) {
    Application app;
    std::vector<GameObject*> objects;
    MakeTweens(objects, mixed);
    TweenRunner& runner = app.GetService<TweenRunner>();
    runner.UpdateFrame(1.f / 60.f, 1.f / 60.f);  // starts every tween (start values taken)
    for (auto _ : state) runner.UpdateFrame(1.f / 60.f, 1.f / 60.f);
    // Read before the kill below, while the endless tweens still count as running.
    state.counters["tweens"] = static_cast<double>(runner.RunningCount());
    runner.KillEverything();
}

void BM_UpdateMoves(benchmark::State& state) { Run(state, false); }
void BM_UpdateMixed(benchmark::State& state) { Run(state, true); }

// Creating and finishing short tweens: the cost of the pool under churn.
void BM_CreateAndComplete(benchmark::State& state) {
    Application app;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i) objects.push_back(GameObject::Create("item"));
    TweenRunner& runner = app.GetService<TweenRunner>();
    for (auto _ : state) {
        // The 0.01 s duration is shorter than the 1/60 s (about 0.0167 s) step, so the single
        // update below spans a whole tween.
        for (GameObject* go : objects) Tween::Move(go->transform(), {1.f, 1.f, 0.f}, 0.01f).OnComplete([] {});
        runner.UpdateFrame(1.f / 60.f, 1.f / 60.f);
    }
    // Counts 200 tweens per iteration, so the reported rate is per tween, not per update.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}

}  // namespace

BENCHMARK(BM_UpdateMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAndComplete)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
