#pragma once
#include <cstdint>
#include <random>

#include "core/Math.h"

namespace Engine {

// The random source of one run. The application owns one, so a seed one run sets never reaches
// the next. Ids draw from a stream of their own, seeded with the same seed, so making an id never
// shifts what the game draws.
struct RandomSource {
    static constexpr uint64_t kDefaultSeed = 0x5EEDu;
    explicit RandomSource(uint64_t seed = kDefaultSeed) { Seed(seed); }
    void Seed(uint64_t seed);

    std::mt19937_64 draws;
    std::mt19937_64 ids;
};

// The current application's random source; main thread only.
class Random {
public:
    static void Seed(uint64_t seed);
    // Inclusive of both ends.
    static float Range(float min, float max);
    // Excludes max; returns min when max <= min.
    static int Range(int min, int max);
    // Uniform in [0, 1].
    static float Value();
    static Vector2 InsideUnitCircle();
    static Vector2 OnUnitCircle();
    // 64 bits for an id, from the id stream.
    static uint64_t IdBits();
};

}  // namespace Engine
