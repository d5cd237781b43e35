/*
 * Spawns particles by rate and bursts, steps them in a pool and draws them with the system's look.
 * The render service calls Simulate each frame, which moves the old particles, then works out the
 * slice of play time just passed and emits for it. _playing, _emitting, _announced and the
 * particle count decide whether the system is idle; the service drops an idle one from its list,
 * so whatever revives it must call Wake.
 */
#include "render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "render/RenderService.h"

namespace Engine {

namespace {

Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Vector2 Direction(float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    return {std::cos(r), std::sin(r)};
}

}  // namespace

void ParticleSystem::Awake() { _pool.SetCapacity(maxParticles); }

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    Application::Current().GetService<RenderService>().AddEmitter(this);
    if (playOnAwake) {
        Clear();
        _playing = _emitting = false;
        Play();
    }
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->RemoveEmitter(this);
}

void ParticleSystem::Wake() {
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->WakeEmitter(this);
}

void ParticleSystem::Play() {
    if (_playing && _emitting) return;
    // Read before the flags change, since Idle() is false once they are set. A system with
    // particles still alive is still listed and needs no wake.
    const bool wasIdle = Idle();
    _time = 0.0;
    _rateCarry = 0.0;
    _playing = true;
    _emitting = true;
    _announced = false;
    if (wasIdle) Wake();
}

void ParticleSystem::Stop(bool clear) {
    _emitting = false;
    _playing = false;
    if (clear) Clear();
    if (!_announced && _pool.Count() == 0) {
        // Set before the event so that a listener may call Play and have its reset of the flag
        // survive. With particles left, Simulate raises the event when the last one dies.
        _announced = true;
        stopped.Invoke(*this);
    }
}

void ParticleSystem::Clear() { _pool.Clear(); }

void ParticleSystem::Emit(int count) {
    const bool wasIdle = Idle();
    _pool.SetCapacity(maxParticles);
    for (int i = 0; i < count && !_pool.Full(); ++i) EmitOne();
    if (wasIdle && !Idle()) Wake();
}

void ParticleSystem::EmitOne() {
    const EmitterShape& s = emitterShape;
    Vector2 pos{}, dir{0.f, 1.f};
    switch (s.kind) {
        case EmitterShapeKind::Point:
            break;
        case EmitterShapeKind::Circle: {
            float angle = Random::Range(0.f, s.arc);
            float inner = 1.f - Mathf::Clamp01(s.radiusThickness);
            // The square root spreads particles evenly by area: with inner 0, a quarter of them
            // (random values below 0.25) land within half the radius.
            float r = s.radius * (inner + (1.f - inner) * std::sqrt(Random::Value()));
            dir = Direction(angle);
            pos = dir * r;
            break;
        }
        case EmitterShapeKind::Cone: {
            float across = s.radius * Mathf::Clamp01(s.radiusThickness) * Random::Range(-1.f, 1.f);
            pos = {across, 0.f};
            dir = Direction(90.f + Random::Range(-s.angle, s.angle));
            break;
        }
        case EmitterShapeKind::Box:
            pos = {Random::Range(-0.5f, 0.5f) * s.boxSize.x, Random::Range(-0.5f, 0.5f) * s.boxSize.y};
            break;
    }
    if (s.randomDirection) dir = Random::OnUnitCircle();
    pos = Rotate(pos, s.rotation) + s.offset;
    dir = Rotate(dir, s.rotation);

    Particle p;
    p.velocity = dir * startSpeed.Sample();
    p.lifetime = std::max(1e-4f, startLifetime.Sample());
    p.startSize = startSize.Sample();
    p.rotation = startRotation.Sample();
    p.angularVelocity = angularVelocity.Sample();
    p.startColor = startColor.Sample();
    if (simulationSpace == SimulationSpace::World) {
        // World particles take the transform once, at birth, and do not follow it later; local
        // ones get it at drawing time.
        p.position = transform().TransformPoint(pos).XY();
        p.velocity = transform().TransformDirection(p.velocity);
    } else {
        p.position = pos;
    }
    _pool.Add(p);
}

void ParticleSystem::EmitBursts(double t0, double t1) {
    if (bursts.empty() || t1 <= t0 || duration <= 0.f) return;
    long c0 = looping ? static_cast<long>(std::floor(t0 / duration)) : 0;
    long c1 = looping ? static_cast<long>(std::floor(t1 / duration)) : 0;
    for (long c = c0; c <= c1; ++c) {
        double cs = static_cast<double>(c) * duration;
        double lo = std::max(t0, cs) - cs, hi = std::min(t1, cs + duration) - cs;
        if (hi <= lo) continue;
        for (const ParticleBurst& b : bursts) {
            int repeats = b.cycles > 0 ? b.cycles : (b.interval > 0.f ? 1 << 20 : 1);
            for (int k = 0; k < repeats; ++k) {
                double at = b.time + k * static_cast<double>(std::max(0.f, b.interval));
                if (at >= hi || at >= duration) break;
                if (at < lo) continue;
                if (b.probability < 1.f && Random::Value() > b.probability) continue;
                Emit(b.count);
            }
        }
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    float dt = deltaTime * simulationSpeed;
    if (dt <= 0.f) return;
    _pool.SetCapacity(maxParticles);
    Vector2 gravity{0.f, -9.81f * gravityModifier};
    // Local particles are turned with the system when drawn, so gravity is turned back first: at
    // rotation 90 and modifier 1 it is (-9.81, 0) locally, still down in the world.
    if (simulationSpace == SimulationSpace::Local) gravity = Rotate(gravity, -transform().Rotation());
    _pool.Step(dt, gravity, drag);

    if (_emitting) {
        double t0 = _time - startDelay;
        _time += dt;
        double t1 = _time - startDelay;
        if (t1 > 0.f) {
            double lo = std::max(t0, 0.0), hi = t1;
            bool ends = !looping && hi >= duration;
            if (!looping) hi = std::min(hi, static_cast<double>(duration));
            if (hi > lo) {
                // Carries fractions of particles between steps: rate 10 with steps of 0.016 adds
                // 0.16 each, so the seventh step reaches 1.12, emits one and keeps 0.12. The 1e-6
                // lets a sum a hair below a whole number count.
                _rateCarry += static_cast<double>(rateOverTime) * (hi - lo);
                int n = static_cast<int>(std::floor(_rateCarry + 1e-6));
                _rateCarry -= n;
                Emit(n);
                EmitBursts(lo, hi);
            }
            if (ends) _emitting = false;
        }
    } else if (_playing) {
        _time += dt;
    }
    if (!_emitting && _pool.Count() == 0) {
        _playing = false;
        // Particles from Emit on a system that was never played die here without an event, since
        // _announced is still true.
        if (!_announced) {
            _announced = true;
            stopped.Invoke(*this);
        }
    }
}

bool ParticleSystem::WorldBounds(Vector2& min, Vector2& max) const {
    float margin = std::max(startSize.min, startSize.max);
    if (!sizeOverLifetime.Empty())
        for (auto& k : sizeOverLifetime.Keys()) margin = std::max(margin, std::max(startSize.min, startSize.max) * k.value);
    if (particleShape == ParticleShape::Spark) margin += std::max(startSpeed.min, startSpeed.max) * sparkStretch * 2.f;
    Vector3 s = transform().LossyScale();
    margin *= std::max({1.f, std::fabs(s.x), std::fabs(s.y)});
    if (!_pool.Bounds(simulationSpace == SimulationSpace::Local ? &transform() : nullptr, margin, min, max)) {
        // An empty pool still yields a point box, so an off-screen system is culled; returning
        // false would exempt it from the view test.
        min = max = transform().Position().XY();
    }
    return true;
}

void ParticleSystem::Render(RenderContext& ctx) {
    ParticleLook look;
    look.shape = particleShape;
    look.blend = blendMode;
    look.colorOverLifetime = &colorOverLifetime;
    look.sizeOverLifetime = &sizeOverLifetime;
    look.sparkStretch = sparkStretch;
    _pool.Draw(ctx, simulationSpace == SimulationSpace::Local ? &transform() : nullptr, transform().Position().z, look,
               _material, receiveLight);
}

}  // namespace Engine
