#pragma once
#include <cstdint>

#include "core/Math.h"

namespace Engine {

// The one seedable random source of the game; main thread only.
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
};

}  // namespace Engine
