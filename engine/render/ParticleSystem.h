#pragma once
#include <vector>

#include "core/Event.h"
#include "render/ParticleEmitter.h"
#include "render/ParticlePool.h"
#include "render/Renderer.h"

namespace Engine {

struct ParticleBurst {
    float time = 0.f;   // seconds into each cycle of the system
    int count = 10;
    int cycles = 1;     // 0: repeats every interval for the rest of the cycle
    float interval = 0.1f;
    float probability = 1.f;
};

template <class V>
void VisitFields(V& v, ParticleBurst& b) {
    v("time", b.time);
    v("count", b.count);
    v("cycles", b.cycles);
    v("interval", b.interval);
    v("probability", b.probability);
}

enum class EmitterShapeKind { Point, Circle, Cone, Box };

// Where particles start and which way they go. Directions are in the system's local space;
// angle 0 points along +y.
struct EmitterShape {
    EmitterShapeKind kind = EmitterShapeKind::Cone;
    float radius = 0.5f;          // Circle, Cone
    float radiusThickness = 1.f;  // 0: from the rim only, 1: from the whole disc
    float arc = 360.f;            // Circle: degrees of the disc used, from +x counter-clockwise
    float angle = 25.f;           // Cone: half-angle of the spread, degrees
    float rotation = 0.f;         // turns the shape (and the cone's direction), degrees
    Vector2 boxSize{1.f, 1.f};    // Box: particles start inside and fly along +y
    Vector2 offset{};
    bool randomDirection = false; // any direction whatever the shape
};

template <class V>
void VisitFields(V& v, EmitterShape& s) {
    v("kind", s.kind);
    v("radius", s.radius);
    v("radiusThickness", s.radiusThickness);
    v("arc", s.arc);
    v("angle", s.angle);
    v("rotation", s.rotation);
    v("boxSize", s.boxSize);
    v("offset", s.offset);
    v("randomDirection", s.randomDirection);
}

// A classic particle effect simulated on the CPU: emission by rate and bursts from a shape, start
// values picked from ranges, gravity, drag, colour and size over each particle's life. It advances in
// scaled time once a frame (after animation) and draws as a renderer. Random picks come from
// Engine::Random, so a seeded run repeats exactly.
class ParticleSystem : public Renderer, public IParticleEmitter {
public:
    // Main settings.
    float duration = 5.f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.f;
    MinMaxFloat startLifetime{1.f};
    MinMaxFloat startSpeed{3.f};
    MinMaxFloat startSize{0.15f};
    MinMaxFloat startRotation{0.f};      // degrees
    MinMaxFloat angularVelocity{0.f};    // degrees per second
    MinMaxColor startColor{Color::White()};
    float gravityModifier = 0.f;         // times (0, -9.81)
    float drag = 0.f;                    // fraction of velocity lost per second
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1.f;
    bool useUnscaledTime = false;

    // Emission.
    float rateOverTime = 10.f;
    std::vector<ParticleBurst> bursts;
    EmitterShape emitterShape;

    // Over lifetime (empty: unchanged).
    ColorGradient colorOverLifetime;
    AnimationCurve sizeOverLifetime;

    // Look.
    ParticleShape particleShape = ParticleShape::Circle;
    BlendMode blendMode = BlendMode::Alpha;
    float sparkStretch = 0.05f;

    // Raised once when a played system has stopped and its last particle died.
    Event<ParticleSystem&> stopped;

    void Play();
    // Stops emitting; the particles alive live on unless clear is set.
    void Stop(bool clear = false);
    void Clear();
    // Played, not stopped, and (when not looping) still emitting or with particles alive.
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _emitting; }
    bool IsAlive() const { return _emitting || _pool.Count() > 0; }
    int ParticleCount() const { return static_cast<int>(_pool.Count()); }
    // Seconds since Play (scaled by simulationSpeed).
    float Time() const { return static_cast<float>(_time); }
    // Emits now, outside the emission settings.
    void Emit(int count);
    // Advances by dt seconds (the render service calls it each frame; tests may too).
    void Simulate(float deltaTime) override;
    bool UsesUnscaledTime() const override { return useUnscaledTime; }
    bool Idle() const override { return !_playing && !_emitting && _announced && _pool.Count() == 0; }

    const ParticlePool& Pool() const { return _pool; }

    template <class V>
    void VisitFields(V& v) {
        VisitRendererFields(v);
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("startDelay", startDelay);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startRotation", startRotation);
        v("angularVelocity", angularVelocity);
        v("startColor", startColor);
        v("gravityModifier", gravityModifier);
        v("drag", drag);
        v("maxParticles", maxParticles);
        v("simulationSpace", simulationSpace);
        v("simulationSpeed", simulationSpeed);
        v("useUnscaledTime", useUnscaledTime);
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
        v("shape", emitterShape);
        v("colorOverLifetime", colorOverLifetime);
        v("sizeOverLifetime", sizeOverLifetime);
        v("particleShape", particleShape);
        v("blendMode", blendMode);
        v("sparkStretch", sparkStretch);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WorldBounds(Vector2& min, Vector2& max) const override;
    void Render(RenderContext& context) override;

private:
    void EmitOne();
    void EmitBursts(double t0, double t1);
    void Wake();
    ParticlePool _pool;
    bool _playing = false;
    bool _emitting = false;
    bool _announced = true;
    double _time = 0.0;
    double _rateCarry = 0.0;
};

}  // namespace Engine
