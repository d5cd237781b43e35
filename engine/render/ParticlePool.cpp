/*
 * Holds, ages, moves and draws the particles of an effect. An emitter fills the pool with Add,
 * advances it with Step, and Bounds and Draw then read the result without changing it. Positions,
 * velocities and trails share one space: a transform passed to Bounds or Draw maps them to the
 * world, and null means they are in world space already. Sample gives random start values, and the
 * gradient gives colour over a particle's life.
 */
#include "render/ParticlePool.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "core/Transform.h"
#include "render/Renderer.h"

namespace Engine {

// Equal ends return directly and draw no random number.
float MinMaxFloat::Sample() const { return min == max ? min : Random::Range(min, max); }

namespace {
// Between two colours as seen over a background: a key that is transparent black fades the other
// out instead of darkening it.
Color LerpPremultiplied(Color a, Color b, float t) {
    // Colours are weighted by their alpha, then divided by the blended alpha. Opaque red to
    // transparent black at t = 0.5 gives alpha 0.5 and red (1 - 0.5) * 2 = 1, so it stays full red
    // at half opacity. Near zero alpha that division is avoided.
    float alpha = a.a + (b.a - a.a) * t;
    if (alpha <= 1e-6f) return Color::Lerp(a, b, t).WithAlpha(0.f);
    float k = 1.f / alpha;
    return {(a.r * a.a + (b.r * b.a - a.r * a.a) * t) * k, (a.g * a.a + (b.g * b.a - a.g * a.a) * t) * k,
            (a.b * a.a + (b.b * b.a - a.b * a.a) * t) * k, alpha};
}
}  // namespace

Color MinMaxColor::Sample() const { return min == max ? min : LerpPremultiplied(min, max, Random::Value()); }

Color ColorGradient::Evaluate(float t) const {
    // White leaves a colour unchanged when multiplied, so an empty gradient has no effect.
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        // Expects keys in ascending time; the first key at or after t ends the segment. Times
        // outside the range hold the first or last colour. With two keys at 0.5, t = 0.5 gives the
        // earlier one and later times blend from the second, making a hard step.
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            return LerpPremultiplied(a.color, b.color, span > 1e-6f ? (t - a.time) / span : 1.f);
        }
    }
    return keys.back().color;
}

void ParticlePool::SetCapacity(int capacity) {
    _capacity = std::max(0, capacity);
    // Shrinking drops particles from the end of the list, which are the latest added.
    if (static_cast<int>(_particles.size()) > _capacity) _particles.resize(_capacity);
}

void ParticlePool::SetTrailLength(int points) { _trailLength = std::clamp(points, 0, Particle::MaxTrail); }

bool ParticlePool::Add(const Particle& particle) {
    if (Full()) return false;
    // All at once, the first time: a pooled effect then never grows its list again.
    if (_particles.size() == _particles.capacity()) _particles.reserve(static_cast<size_t>(_capacity));
    _particles.push_back(particle);
    return true;
}

void ParticlePool::Step(float dt, Vector2 acceleration, float drag) {
    if (dt <= 0.f) return;
    // Drag 2 over 0.1 seconds keeps 0.8 of the velocity. The floor at 0 stops a large drag or a
    // long step from reversing the motion.
    float keep = std::max(0.f, 1.f - drag * dt);
    size_t out = 0;
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle& p = _particles[i];
        p.age += dt;
        // Expired particles are skipped and survivors shift down over them, so the list is
        // compacted in one pass and keeps its order.
        if (p.age >= p.lifetime) continue;
        if (_trailLength > 0) {
            // The trail is a ring buffer: the head advances, wraps at the trail length and
            // overwrites the oldest point once full. The position is saved before the move, so the
            // newest point lies one step behind the particle.
            p.trailHead = (p.trailHead + 1) % _trailLength;
            p.trail[p.trailHead] = p.position;
            p.trailCount = std::min(p.trailCount + 1, _trailLength);
        }
        // Velocity changes before position, so this step's acceleration and drag already affect
        // the move.
        p.velocity += acceleration * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        if (out != i) _particles[out] = p;
        ++out;
    }
    _particles.resize(out);
}

namespace {

// Local -> world of a transform as an affine map (exact for any hierarchy without skew).
Transform2D SpaceOf(const Transform& t) {
    // Mapping the origin and the two unit points gives the offset and both axes, with rotation and
    // scale included.
    Vector3 o = t.TransformPoint({0.f, 0.f, 0.f});
    Vector3 ex = t.TransformPoint({1.f, 0.f, 0.f}) - o;
    Vector3 ey = t.TransformPoint({0.f, 1.f, 0.f}) - o;
    return {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
}

}  // namespace

// Returns false with min and max untouched when there are no particles. The margin is added once
// at the end, in world units, because only centre points are measured.
bool ParticlePool::Bounds(const Transform* space, float margin, Vector2& min, Vector2& max) const {
    if (_particles.empty()) return false;
    Transform2D m = space ? SpaceOf(*space) : Transform2D::Identity();
    min = max = m.Apply(_particles[0].position);
    for (const Particle& p : _particles) {
        Vector2 w = m.Apply(p.position);
        min = {std::min(min.x, w.x), std::min(min.y, w.y)};
        max = {std::max(max.x, w.x), std::max(max.y, w.y)};
        if (_trailLength > 0)
            for (int k = 0; k < p.trailCount; ++k) {
                Vector2 tw = m.Apply(p.trail[k]);
                min = {std::min(min.x, tw.x), std::min(min.y, tw.y)};
                max = {std::max(max.x, tw.x), std::max(max.y, tw.y)};
            }
    }
    min -= Vector2{margin, margin};
    max += Vector2{margin, margin};
    return true;
}

void ParticlePool::Draw(RenderContext& ctx, const Transform* space, float z, const ParticleLook& look,
                        const Material& material, bool lit) const {
    if (_particles.empty()) return;
    float ppu = ctx.view.ScaleAt(z);
    // A depth with no positive scale cannot be shown by this view.
    if (ppu <= 0.f) return;
    Transform2D local = space ? SpaceOf(*space) : Transform2D::Identity();
    Transform2D toCanvas = ctx.view.WorldToCanvasAt(z) * local;
    float unit = toCanvas.ScaleFactor();  // canvas pixels per particle-space unit
    RectF clip = ctx.canvas.ClipRect();
    // Points below are already in canvas pixels, so the canvas's own transform is cancelled while
    // this object lives.
    ScopedTransform identity(ctx.canvas, ctx.canvas.CurrentTransform().Inverse());
    Paint paint;
    paint.blend = look.blend;
    Vector2 poly[10];
    for (const Particle& p : _particles) {
        // Life runs from 0 at birth to 1 at the end; a lifetime of 0 counts as finished and avoids
        // dividing by zero.
        float t = p.lifetime > 0.f ? p.age / p.lifetime : 1.f;
        Color c = p.startColor * look.tint;
        if (look.colorOverLifetime && !look.colorOverLifetime->keys.empty()) c = c * look.colorOverLifetime->Evaluate(t);
        c = ctx.Shade(c, material, lit);
        if (c.a <= 0.f) continue;
        float size = p.startSize * look.sizeScale;
        if (look.sizeOverLifetime && !look.sizeOverLifetime->Empty()) size *= look.sizeOverLifetime->Evaluate(t);
        float r = size * 0.5f * unit;
        Vector2 at = toCanvas.Apply(p.position);
        float reach = r + look.trailWidth * unit + (look.shape == ParticleShape::Spark ? p.velocity.Magnitude() * look.sparkStretch * unit : 0.f);
        // Only particles without a trail are culled by position, since a trail can cross the
        // visible area after its head has left it.
        if (p.trailCount == 0 && (at.x + reach < clip.x || at.y + reach < clip.y || at.x - reach > clip.Right() ||
                                  at.y - reach > clip.Bottom()))
            continue;
        paint.fill = c;
        if (p.trailCount > 1 && look.trailWidth > 0.f) {
            int n = p.trailCount;
            int len = _trailLength;
            Vector2 prev = at;
            for (int k = 0; k < n; ++k) {
                // Walks from the newest point to the oldest; adding len keeps the index positive:
                // head 1, k = 3, len 8 gives 6. With four points, f goes 1, 0.75, 0.5, 0.25,
                // thinning and fading the tail, though width never drops below half a pixel.
                Vector2 q = toCanvas.Apply(p.trail[(p.trailHead - k + len) % len]);
                float f = 1.f - float(k) / n;
                Paint seg = paint;
                seg.fill = c.WithAlpha(c.a * f);
                ctx.canvas.DrawShape(Shape::Line(prev, q, std::max(0.5f, look.trailWidth * unit * f)), seg);
                prev = q;
            }
        }
        // Bodies under a tenth of a pixel across are skipped here, after the trail, so a shrunken
        // particle can still show its trail.
        if (r < 0.05f) continue;
        float rot = p.rotation * Mathf::Deg2Rad;
        switch (look.shape) {
            case ParticleShape::Circle:
                ctx.canvas.DrawShape(Shape::Circle(at, r), paint);
                break;
            case ParticleShape::Ring:
                ctx.canvas.DrawShape(Shape::Ring(at, r * 0.8f, r * 0.4f), paint);
                break;
            case ParticleShape::Square:
            case ParticleShape::Diamond: {
                float base = look.shape == ParticleShape::Diamond ? Mathf::PI * 0.25f : 0.f;
                // Distance from centre to corner: r = 10 gives about 14.14, so the sides are 20,
                // the particle's full size. The diamond is the same square turned another 45
                // degrees.
                float rr = r * 1.41421356f;
                for (int i = 0; i < 4; ++i) {
                    float a = base - rot + Mathf::PI * 0.25f + i * Mathf::PI * 0.5f;
                    poly[i] = {at.x + std::cos(a) * rr, at.y + std::sin(a) * rr};
                }
                ctx.canvas.DrawShape(Shape::Polygon(poly, 4), paint);
                break;
            }
            case ParticleShape::Star:
                for (int i = 0; i < 10; ++i) {
                    // Ten corners 36 degrees apart alternate between the full radius and 0.45 of
                    // it, giving five points.
                    float a = -rot - Mathf::PI * 0.5f + i * Mathf::PI / 5.f;
                    float rr = (i & 1) ? r * 0.45f : r;
                    poly[i] = {at.x + std::cos(a) * rr, at.y + std::sin(a) * rr};
                }
                ctx.canvas.DrawShape(Shape::Polygon(poly, 10), paint);
                break;
            case ParticleShape::Spark: {
                // The line ends at the particle and reaches back along its velocity: speed 5 with
                // stretch 0.1 at 100 pixels per unit is 50 pixels long.
                Vector2 v = toCanvas.ApplyVector(p.velocity) * look.sparkStretch;
                ctx.canvas.DrawShape(Shape::Line(at - v, at, r * 2.f), paint);
                break;
            }
        }
    }
}

}  // namespace Engine
