#pragma once
// What the benchmarks share: frame-time statistics and their report, and the game's rule for
// sweeping fast items applied to a world built straight on the native engine.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

struct FrameStats {
    std::vector<double> us;
    double Percentile(double p) const { return bench::Percentile(us, p); }
    double Mean() const {
        double t = 0.0;
        for (double v : us) t += v;
        return us.empty() ? 0.0 : t / static_cast<double>(us.size());
    }
};

// Each side's frame cost and the ratio of their means, as every game-against-native row reports them.
inline void ReportGameAndNative(benchmark::State& state, const FrameStats& game, const FrameStats& native) {
    state.counters["game_p50_us"] = game.Percentile(0.5);
    state.counters["game_p99_us"] = game.Percentile(0.99);
    state.counters["game_mean_us"] = game.Mean();
    state.counters["native_p50_us"] = native.Percentile(0.5);
    state.counters["native_p99_us"] = native.Percentile(0.99);
    state.counters["native_mean_us"] = native.Mean();
    state.counters["ratio_mean"] = game.Mean() / std::max(native.Mean(), 1e-9);
}

// The game sweeps an item only in steps where it moves more than half its thickness (0.8 units
// across, 0.57 from its centre to a corner); the native twins do the same so that both pay alike.
inline void SweepFastItems(const std::vector<b2Body*>& items, float step) {
    for (b2Body* body : items) {
        if (!body->IsAwake()) continue;
        const float speed = body->GetLinearVelocity().Length() + std::fabs(body->GetAngularVelocity()) * 0.57f;
        const bool fast = speed * step > 0.5f * 0.8f;
        if (body->IsBullet() != fast) body->SetBullet(fast);
    }
}

// Dynamic bodies with shapes that are awake (bodies held out of the world have no shapes).
inline int AwakeBodies(b2World& world) {
    int awake = 0;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        awake += b->GetType() == b2_dynamicBody && b->IsEnabled() && b->GetFixtureList() && b->IsAwake();
    return awake;
}

}  // namespace bench
