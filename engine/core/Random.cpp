#include "core/Random.h"

#include <cmath>

#include "core/Application.h"

namespace Engine {

void RandomSource::Seed(uint64_t seed) {
    draws.seed(seed);
    // A fixed mix keeps the id stream apart from the draws of the same seed.
    ids.seed(seed ^ 0x9E3779B97F4A7C15ull);
}

namespace {
RandomSource& Run() {
    if (Application* app = Application::CurrentOrNull()) return app->Randomness();
    // Rules tested with no application at all draw from a source of the process, which no run reads.
    static RandomSource outsideRuns;
    return outsideRuns;
}
std::mt19937_64& Source() { return Run().draws; }
}  // namespace

void Random::Seed(uint64_t seed) { Run().Seed(seed); }

uint64_t Random::IdBits() { return Run().ids(); }

float Random::Value() {
    // 24 bits give every float step in [0, 1] and make 1 itself reachable.
    uint64_t bits = Source()() >> 40;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Source());
}

Vector2 Random::InsideUnitCircle() {
    float angle = Range(0.f, 2.f * Mathf::PI);
    float radius = std::sqrt(Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Vector2 Random::OnUnitCircle() {
    float angle = Range(0.f, 2.f * Mathf::PI);
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace Engine
