#pragma once
#include <vector>

#include "render/ParticleTypes.h"

namespace Engine {

class Transform;
struct RenderContext;
class Material;

// The particle simulation both effect kinds share: a bounded list of particles that age, move under
// gravity and drag, keep an optional trail, and draw as small shapes.
class ParticlePool {
public:
    void SetCapacity(int capacity);
    int Capacity() const { return _capacity; }
    // Points of trail kept per particle (0: none, at most Particle::MaxTrail).
    void SetTrailLength(int points);
    int TrailLength() const { return _trailLength; }

    // False when full.
    bool Add(const Particle& particle);
    // Ages every particle by dt, drops those past their lifetime, then moves the rest.
    void Step(float dt, Vector2 acceleration, float drag);
    void Clear() { _particles.clear(); }
    size_t Count() const { return _particles.size(); }
    bool Full() const { return static_cast<int>(_particles.size()) >= _capacity; }
    const std::vector<Particle>& Particles() const { return _particles; }
    std::vector<Particle>& Particles() { return _particles; }

    // space: the transform local particles live in (null: they are in world space).
    void Draw(RenderContext& context, const Transform* space, float z, const ParticleLook& look,
              const Material& material, bool lit) const;
    // World box of the particles (false when empty).
    bool Bounds(const Transform* space, float margin, Vector2& min, Vector2& max) const;

private:
    std::vector<Particle> _particles;
    int _capacity = 1000;
    int _trailLength = 0;
};

}  // namespace Engine
