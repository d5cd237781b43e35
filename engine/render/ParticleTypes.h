#pragma once
#include <array>
#include <vector>

#include "core/AnimationCurve.h"
#include "core/Math.h"
#include "render/Canvas.h"

namespace Engine {

// A value picked between min and max for each particle (equal ends: a constant).
struct MinMaxFloat {
    float min = 0.f, max = 0.f;
    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads naturally
    constexpr MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
    float Sample() const;
};

struct MinMaxColor {
    Color min = Color::White(), max = Color::White();
    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(Color constant) : min(constant), max(constant) {}  // NOLINT
    constexpr MinMaxColor(Color lo, Color hi) : min(lo), max(hi) {}
    Color Sample() const;
};

template <class V>
void VisitFields(V& v, MinMaxFloat& m) {
    v("min", m.min);
    v("max", m.max);
}
template <class V>
void VisitFields(V& v, MinMaxColor& m) {
    v("min", m.min);
    v("max", m.max);
}

// Colour and alpha over a particle's life (time 0..1), linear between keys; empty means white.
struct ColorGradient {
    struct Key {
        float time = 0.f;
        Color color = Color::White();
    };
    std::vector<Key> keys;

    static ColorGradient Between(Color from, Color to) { return ColorGradient{{{0.f, from}, {1.f, to}}}; }
    // Same colour, alpha from 1 to 0.
    static ColorGradient FadeOut(Color c = Color::White()) { return Between(c, c.WithAlpha(0.f)); }
    Color Evaluate(float t) const;
};

template <class V>
void VisitFields(V& v, ColorGradient::Key& k) {
    v("time", k.time);
    v("color", k.color);
}
template <class V>
void VisitFields(V& v, ColorGradient& g) {
    v("keys", g.keys);
}

enum class ParticleShape { Circle, Square, Diamond, Ring, Star, Spark };
enum class SimulationSpace { Local, World };

struct Particle {
    static constexpr int MaxTrail = 16;
    Vector2 position{};
    Vector2 velocity{};
    float age = 0.f;
    float lifetime = 1.f;
    float startSize = 0.1f;
    float rotation = 0.f;
    float angularVelocity = 0.f;
    Color startColor = Color::White();
    int trailCount = 0;
    int trailHead = 0;
    std::array<Vector2, MaxTrail> trail{};
};

struct ParticleLook {
    ParticleShape shape = ParticleShape::Circle;
    BlendMode blend = BlendMode::Alpha;
    const ColorGradient* colorOverLifetime = nullptr;
    const AnimationCurve* sizeOverLifetime = nullptr;  // multiplier over life 0..1
    float sparkStretch = 0.05f;  // Spark: length per unit of speed
    Color tint = Color::White();
    float sizeScale = 1.f;
    float trailWidth = 0.f;  // world units at the head; tapers to nothing
};

}  // namespace Engine
