#pragma once
#include <string>
#include <vector>

#include "render/ParticleEmitter.h"
#include "render/ParticlePool.h"
#include "render/Renderer.h"

namespace Engine {

// The second effect kind: an effect put together from stages (ring bursts, a continuous spawn along a
// circle, trails, swirl) on the same particle simulation as ParticleSystem, driven by events and
// named exposed properties. Events: "OnPlay" (Play), "OnStop" (Stop). Exposed properties it reads:
// "Tint" (colour, multiplies every particle), "SpawnRate" (overrides spawn.rate), "SizeScale",
// "SpeedScale" (floats), "Offset" (vector, moves where particles start). Others are stored for the game.
class EffectGraph : public Renderer, public IParticleEmitter {
public:
    struct RingBurst {
        float time = 0.f;       // seconds after play
        int count = 16;         // particles evenly spaced around the ring
        float radius = 0.f;     // where they start
        MinMaxFloat speed{3.f}; // outward
        float angleOffset = 0.f;
        float jitter = 0.f;     // random degrees added to each particle's direction
        int repeat = 1;
        float repeatInterval = 0.2f;
    };
    template <class V>
    friend void VisitFields(V& v, RingBurst& b) {
        v("time", b.time);
        v("count", b.count);
        v("radius", b.radius);
        v("speed", b.speed);
        v("angleOffset", b.angleOffset);
        v("jitter", b.jitter);
        v("repeat", b.repeat);
        v("repeatInterval", b.repeatInterval);
    }
    struct ContinuousSpawn {
        float rate = 0.f;       // particles per second
        float radius = 0.5f;
        MinMaxFloat speed{0.5f};
        bool outward = true;    // away from the centre; otherwise along direction
        Vector2 direction{0.f, 1.f};
    };

    template <class V>
    friend void VisitFields(V& v, ContinuousSpawn& s) {
        v("rate", s.rate);
        v("radius", s.radius);
        v("speed", s.speed);
        v("outward", s.outward);
        v("direction", s.direction);
    }

    float duration = 1.f;
    bool loop = false;
    bool playOnAwake = true;
    std::vector<RingBurst> ringBursts;
    ContinuousSpawn spawn;
    MinMaxFloat lifetime{0.8f};
    MinMaxFloat size{0.12f};
    MinMaxColor color{Color::White()};
    ColorGradient colorOverLife;
    AnimationCurve sizeOverLife;
    Vector2 gravity{};
    float drag = 0.f;
    float swirl = 0.f;  // degrees per second the velocities turn
    int capacity = 2000;
    int trailLength = 0;  // points per particle (0: none)
    float trailWidth = 0.05f;
    ParticleShape particleShape = ParticleShape::Circle;
    BlendMode blendMode = BlendMode::Additive;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;

    void Play() { SendEvent("OnPlay"); }
    void Stop() { SendEvent("OnStop"); }
    // Back to the state after creation: no particles, time 0, playing when playOnAwake.
    void Reinit();
    void SendEvent(const std::string& name);

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasFloat(const std::string& name) const;
    void SetVector3(const std::string& name, Vector3 value);
    Vector3 GetVector3(const std::string& name) const;
    bool HasVector3(const std::string& name) const;
    void SetColor(const std::string& name, Color value);
    Color GetColor(const std::string& name) const;
    bool HasColor(const std::string& name) const;

    bool IsPlaying() const { return _playing; }
    int AliveParticleCount() const { return static_cast<int>(_pool.Count()); }
    float Time() const { return static_cast<float>(_time); }
    void Simulate(float deltaTime) override;
    bool UsesUnscaledTime() const override { return useUnscaledTime; }
    const ParticlePool& Pool() const { return _pool; }

    template <class V>
    void VisitFields(V& v) {
        VisitRendererFields(v);
        v("duration", duration);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("ringBursts", ringBursts);
        v("spawn", spawn);
        v("lifetime", lifetime);
        v("size", size);
        v("color", color);
        v("colorOverLife", colorOverLife);
        v("sizeOverLife", sizeOverLife);
        v("gravity", gravity);
        v("drag", drag);
        v("swirl", swirl);
        v("capacity", capacity);
        v("trailLength", trailLength);
        v("trailWidth", trailWidth);
        v("particleShape", particleShape);
        v("blendMode", blendMode);
        v("simulationSpace", simulationSpace);
        v("useUnscaledTime", useUnscaledTime);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WorldBounds(Vector2& min, Vector2& max) const override;
    void Render(RenderContext& context) override;

private:
    void Spawn(Vector2 localPos, Vector2 localVelocity);
    template <class T>
    struct Named {
        std::string name;
        T value;
    };
    std::vector<Named<float>> _floats;
    std::vector<Named<Vector3>> _vectors;
    std::vector<Named<Color>> _colors;
    ParticlePool _pool;
    bool _playing = false;
    bool _spawning = false;
    double _time = 0.0;
    double _spawnCarry = 0.0;
};

}  // namespace Engine
