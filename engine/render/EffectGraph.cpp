/*
 * Runs a particle effect: it spawns from timed ring bursts and a steady rate, moves the particles
 * through a shared pool and hands them to the renderer with a look. Enabling registers the emitter
 * and restarts it; Simulate then advances the pool and the effect's clock, and Render draws what
 * the pool holds. Named properties such as SpawnRate or Tint override or adjust the built-in
 * settings when set. Two flags track the state: _spawning says whether new particles may appear,
 * while _playing stays on until the last one has gone.
 */
#include "render/EffectGraph.h"

#include <algorithm>
#include <cmath>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "render/RenderService.h"

namespace Engine {

namespace {

// Overwrites an existing entry in place, so a name appears once in the list and Find can stop at
// its first match.
template <class V, class T>
void Put(V& list, const std::string& name, const T& value) {
    for (auto& n : list)
        if (n.name == name) {
            n.value = value;
            return;
        }
    list.push_back({name, value});
}

template <class V, class T>
T Find(const V& list, const std::string& name, T fallback) {
    for (auto& n : list)
        if (n.name == name) return n.value;
    return fallback;
}

// Tells an unset property from one set to its default: SpawnRate set to 0 stops the steady stream,
// while an unset one falls back to spawn.rate.
template <class V>
bool Contains(const V& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](auto& n) { return n.name == name; });
}

Vector2 Turn(Vector2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

void EffectGraph::SetFloat(const std::string& name, float value) { Put(_floats, name, value); }
float EffectGraph::GetFloat(const std::string& name) const { return Find(_floats, name, 0.f); }
bool EffectGraph::HasFloat(const std::string& name) const { return Contains(_floats, name); }
void EffectGraph::SetVector3(const std::string& name, Vector3 value) { Put(_vectors, name, value); }
Vector3 EffectGraph::GetVector3(const std::string& name) const { return Find(_vectors, name, Vector3{}); }
bool EffectGraph::HasVector3(const std::string& name) const { return Contains(_vectors, name); }
void EffectGraph::SetColor(const std::string& name, Color value) { Put(_colors, name, value); }
Color EffectGraph::GetColor(const std::string& name) const { return Find(_colors, name, Color::White()); }
bool EffectGraph::HasColor(const std::string& name) const { return Contains(_colors, name); }

void EffectGraph::Awake() { _pool.SetCapacity(capacity); }

void EffectGraph::OnEnable() {
    Renderer::OnEnable();
    Application::Current().GetService<RenderService>().AddEmitter(this);
    Reinit();
}

void EffectGraph::OnDisable() {
    Renderer::OnDisable();
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->RemoveEmitter(this);
}

// Drops the living particles as well as rewinding, unlike the OnPlay event, which leaves them in
// place.
void EffectGraph::Reinit() {
    _pool.Clear();
    _time = 0.0;
    _spawnCarry = 0.0;
    _playing = _spawning = playOnAwake;
}

void EffectGraph::SendEvent(const std::string& name) {
    if (name == "OnPlay") {
        _time = 0.0;
        _spawnCarry = 0.0;
        _playing = _spawning = true;
    } else if (name == "OnStop") {
        // Living particles run out their lifetimes; Simulate clears _playing once the pool is
        // empty. Unknown event names do nothing.
        _spawning = false;
    }
}

void EffectGraph::Spawn(Vector2 localPos, Vector2 localVelocity) {
    Particle p;
    // Keeps the lifetime above zero even when the sampled range gives zero or less.
    p.lifetime = std::max(1e-4f, lifetime.Sample());
    p.startSize = size.Sample();
    p.startColor = color.Sample();
    Vector3 offset = GetVector3("Offset");
    // Added before the transform is applied, so in world space the offset turns with the object.
    localPos += offset.XY();
    // World particles are fixed in the world at birth and don't follow later moves of the object;
    // local ones keep local coordinates and get the transform when drawn.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform().TransformPoint(localPos).XY();
        p.velocity = transform().TransformDirection(localVelocity);
    } else {
        p.position = localPos;
        p.velocity = localVelocity;
    }
    _pool.Add(p);
}

void EffectGraph::Simulate(float deltaTime) {
    if (deltaTime <= 0.f) return;
    // Applied on each step, so changes to these settings take effect while the effect runs.
    _pool.SetCapacity(capacity);
    _pool.SetTrailLength(trailLength);
    float speedScale = HasFloat("SpeedScale") ? GetFloat("SpeedScale") : 1.f;
    if (swirl != 0.f) {
        // Turns the direction without changing the speed: 90 degrees per second over 0.02 s is 1.8
        // degrees.
        float turn = swirl * Mathf::Deg2Rad * deltaTime;
        for (Particle& p : _pool.Particles()) p.velocity = Turn(p.velocity, turn);
    }
    // Comes before spawning, so new particles are first moved on the next step, and before the
    // _playing check, so particles still age in a stopped effect.
    _pool.Step(deltaTime, gravity, drag);
    if (!_playing) return;

    // Fires the bursts due in the half-open span [lo, hi). A burst exactly on a step boundary
    // belongs to the later step alone, so adjoining steps neither miss nor repeat it.
    auto ringsIn = [&](double lo, double hi) {
        for (const RingBurst& b : ringBursts) {
            // A repeat of 0 or less still fires once.
            for (int k = 0; k < std::max(1, b.repeat); ++k) {
                double at = b.time + k * static_cast<double>(b.repeatInterval);
                if (at < lo || at >= hi) continue;
                for (int i = 0; i < b.count; ++i) {
                    // Spaces the ring evenly, 45 degrees apart for a count of 8, then shifts each
                    // particle by its own random jitter.
                    float a = (b.angleOffset + 360.f * i / std::max(1, b.count) + Random::Range(-b.jitter, b.jitter)) *
                              Mathf::Deg2Rad;
                    Vector2 dir{std::cos(a), std::sin(a)};
                    Spawn(dir * b.radius, dir * (b.speed.Sample() * speedScale));
                }
            }
        }
    };
    double t0 = _time;
    _time += deltaTime;
    if (_spawning) {
        if (loop && duration > 0.f && _time >= duration) {
            // The cycle ends inside this frame: finish it, then the stages run again from the start.
            ringsIn(t0, static_cast<double>(duration));
            // Carries the overshoot into the next cycle so that loops don't drift. With duration
            // 2, a step from 1.95 to 2.05 covers [1.95, 2) and then [0, 0.05).
            _time = std::fmod(_time - duration, static_cast<double>(duration));
            ringsIn(0.0, _time);
        } else {
            ringsIn(t0, _time);
        }
        float rate = HasFloat("SpawnRate") ? GetFloat("SpawnRate") : spawn.rate;
        if (rate > 0.f) {
            _spawnCarry += static_cast<double>(rate) * deltaTime;
            // Fractions of a particle wait in the carry: 10 per second at 0.016 s adds 0.16 a
            // step, so the seventh step reaches 1.12, spawns one and keeps 0.12. The small epsilon
            // stops rounding from delaying a particle when the sum falls just short of a whole
            // number.
            int n = static_cast<int>(std::floor(_spawnCarry + 1e-6));
            _spawnCarry -= n;
            for (int i = 0; i < n; ++i) {
                Vector2 dir = Random::OnUnitCircle();
                // The start point is on the circle's rim either way; without outward, all
                // particles head in the one set direction.
                Vector2 v = spawn.outward ? dir : spawn.direction.Normalized();
                Spawn(dir * spawn.radius, v * (spawn.speed.Sample() * speedScale));
            }
        }
    }
    // Checked after spawning, so the step that reaches the end still emits; a non-looping effect
    // with duration 0 therefore spawns for one step.
    if (!loop && _time >= duration) _spawning = false;
    if (!_spawning && _pool.Count() == 0) _playing = false;
}

bool EffectGraph::WorldBounds(Vector2& min, Vector2& max) const {
    // Pads the bounds by the largest start size; a SizeScale below 1 doesn't shrink the padding.
    float margin = std::max(size.min, size.max) * (HasFloat("SizeScale") ? std::max(1.f, GetFloat("SizeScale")) : 1.f);
    if (!sizeOverLife.Empty())
        for (auto& k : sizeOverLife.Keys()) margin = std::max(margin, std::max(size.min, size.max) * k.value);
    margin += trailWidth;
    Vector3 s = transform().LossyScale();
    margin *= std::max({1.f, std::fabs(s.x), std::fabs(s.y)});
    // If the pool reports no bounds, both corners collapse to the object's position and the result
    // is still true.
    if (!_pool.Bounds(simulationSpace == SimulationSpace::Local ? &transform() : nullptr, margin, min, max))
        min = max = transform().Position().XY();
    return true;
}

void EffectGraph::Render(RenderContext& ctx) {
    ParticleLook look;
    look.shape = particleShape;
    look.blend = blendMode;
    // The look borrows pointers to this component's curves, so it must not outlive the draw call.
    look.colorOverLifetime = &colorOverLife;
    look.sizeOverLifetime = &sizeOverLife;
    look.tint = HasColor("Tint") ? GetColor("Tint") : Color::White();
    look.sizeScale = HasFloat("SizeScale") ? GetFloat("SizeScale") : 1.f;
    look.trailWidth = trailLength > 0 ? trailWidth : 0.f;
    // A null transform tells the pool that its positions are already in world space.
    _pool.Draw(ctx, simulationSpace == SimulationSpace::Local ? &transform() : nullptr, transform().Position().z, look,
               _material, receiveLight);
}

}  // namespace Engine
