/*
 * Times single container operations: repeated resolves, a failed lookup and the building of a
 * child scope. Each benchmark builds its own root and child before its loop, so that setup stays
 * out of the measured time. DoNotOptimize keeps the compiler from dropping results nobody reads.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "di/Container.h"

using namespace Engine;

namespace {

template <int N>
struct Service {
    int value = N;
};
struct IService {
    virtual ~IService() = default;
    virtual int Value() const = 0;
};
struct Other {
    virtual ~Other() = default;
    int pad = 0;
};
// Other comes first and has its own virtual table, so the IService part sits at a non-zero offset
// and the interface pointer differs from the object's address.
struct Implementation : Other, IService {
    int Value() const override { return 1; }
};

// A root about the size of the game's: eighteen registrations of mixed kinds.
template <int... N>
void RegisterMany(ContainerBuilder& b, std::integer_sequence<int, N...>) {
    (b.Register<Service<N>>(N % 3 == 0 ? Lifetime::Scoped : Lifetime::Singleton), ...);
}

struct Fixture {
    // Declared before child so that it is destroyed after it.
    std::unique_ptr<Container> root;
    std::unique_ptr<Container> child;
    Fixture() {
        ContainerBuilder b("Root");
        RegisterMany(b, std::make_integer_sequence<int, 17>{});
        b.Register<Implementation>().As<IService>();
        root = b.Build();
        child = root->CreateScope([](ContainerBuilder& c) { c.Register<Service<100>>(); }, "Gameplay");
        // 5 % 3 is 2, so this is a Singleton; resolving it here keeps its first creation out of
        // the timed loops.
        root->Resolve<Service<5>>();
        root->Resolve<IService>();
    }
};

void BM_ResolveSingleton(benchmark::State& state) {
    Fixture f;
    IObjectResolver& r = *f.root;
    for (auto _ : state) benchmark::DoNotOptimize(&r.Resolve<Service<5>>());
}
BENCHMARK(BM_ResolveSingleton);

void BM_ResolveSingletonThroughInterface(benchmark::State& state) {
    Fixture f;
    IObjectResolver& r = *f.root;
    for (auto _ : state) benchmark::DoNotOptimize(&r.Resolve<IService>());
}
BENCHMARK(BM_ResolveSingletonThroughInterface);

void BM_ResolveParentSingletonFromChild(benchmark::State& state) {
    Fixture f;
    IObjectResolver& r = *f.child;
    for (auto _ : state) benchmark::DoNotOptimize(&r.Resolve<Service<5>>());
}
BENCHMARK(BM_ResolveParentSingletonFromChild);

void BM_ResolveScopedInChild(benchmark::State& state) {
    Fixture f;
    IObjectResolver& r = *f.child;
    // 3 % 3 is 0, so this one is Scoped; the child's first resolve happens before timing.
    r.Resolve<Service<3>>();
    for (auto _ : state) benchmark::DoNotOptimize(&r.Resolve<Service<3>>());
}
BENCHMARK(BM_ResolveScopedInChild);

void BM_TryResolveMissing(benchmark::State& state) {
    Fixture f;
    IObjectResolver& r = *f.root;
    // The root registers Service<0> to Service<16>; only the child has Service<100>, so this
    // lookup misses.
    for (auto _ : state) benchmark::DoNotOptimize(r.TryResolve<Service<100>>());
}
BENCHMARK(BM_TryResolveMissing);

void BM_BuildChildScope(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // The scope dies at the end of each pass, so its teardown is timed too.
        auto scope = f.root->CreateScope([](ContainerBuilder& c) { c.Register<Service<100>>(); }, "Gameplay");
        benchmark::DoNotOptimize(&scope->Resolve<Service<100>>());
    }
}
BENCHMARK(BM_BuildChildScope);

}  // namespace

BENCHMARK_MAIN();
