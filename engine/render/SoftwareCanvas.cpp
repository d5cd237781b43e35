#include "render/SoftwareCanvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "core/Application.h"
#include "render/PixelOps.h"
#include "render/TextCache.h"

namespace Engine {

using namespace PixelOps;

namespace {

struct Local {
    float x, y;
};

inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Pixels shaded per block: a few vector registers' worth, with a fixed count so the loops vectorise
// without a scalar tail.
constexpr int kBlock = 4;
// As std::clamp to [0, 1], in a form that vectorises.
inline float Clamp01(float v) { return std::min(std::max(v, 0.f), 1.f); }

inline float SegmentDistance(float px, float py, Vector2 a, Vector2 b) {
    float bax = b.x - a.x, bay = b.y - a.y;
    float pax = px - a.x, pay = py - a.y;
    float len2 = bax * bax + bay * bay;
    float h = len2 > 1e-12f ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
    return Length(pax - bax * h, pay - bay * h);
}

// Row spans. A row of pixels is the line B + t S in the shape's coordinates (t = pixel index). Each
// helper narrows [t0, t1] to where the line is inside a simple region; false when it misses it.
// The step between neighbouring pixels of a row in shape coordinates, with the reciprocals the span
// arithmetic needs (the same for every row of a shape).
struct RowLine {
    Vector2 S;
    float invSx, invSy, invA;
    static float Reciprocal(float v) { return std::fabs(v) < 1e-12f ? 0.f : 1.f / v; }
    static RowLine Of(Vector2 S) { return {S, Reciprocal(S.x), Reciprocal(S.y), Reciprocal(S.x * S.x + S.y * S.y)}; }
};

struct Span {
    float t0 = -1e30f, t1 = 1e30f;
    // b + t s within [lo, hi]; inv is 1 / s, or 0 when s is (nearly) 0.
    bool Slab(float b, float inv, float lo, float hi) {
        if (inv == 0.f) return b >= lo && b <= hi;
        float a = (lo - b) * inv, c = (hi - b) * inv;
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        return t0 <= t1;
    }
    bool Box(Vector2 B, const RowLine& L, float cx, float cy, float hx, float hy) {
        if (hx < 0.f || hy < 0.f) return false;
        return Slab(B.x - cx, L.invSx, -hx, hx) && Slab(B.y - cy, L.invSy, -hy, hy);
    }
    // Inside the circle (or, pre-scaled, the ellipse) of radius r at c.
    bool Disc(Vector2 B, const RowLine& L, float cx, float cy, float r) {
        if (r <= 0.f) return false;
        float dx = B.x - cx, dy = B.y - cy;
        float c = dx * dx + dy * dy - r * r;
        if (L.invA == 0.f) return c <= 0.f;
        float b = L.S.x * dx + L.S.y * dy;
        float disc = b * b - (c / L.invA);
        if (disc < 0.f) return false;
        float q = std::sqrt(disc);
        t0 = std::max(t0, (-b - q) * L.invA);
        t1 = std::min(t1, (-b + q) * L.invA);
        return t0 <= t1;
    }
    // The hull of this span and another (both parts of one convex region).
    void Join(const Span& o) {
        t0 = std::min(t0, o.t0);
        t1 = std::max(t1, o.t1);
    }
};

// The pixels of a row within a region: sorted, disjoint, half-open runs. Full, a list that must not
// miss a pixel (outer) joins its last two runs, one that must not claim too many drops the new run.
struct Runs {
    static constexpr int kMax = 32;
    int n = 0;
    int a[kMax], b[kMax];

    void Add(int lo, int hi, bool outer) {
        if (lo >= hi) return;
        int i = 0;
        while (i < n && b[i] < lo) ++i;
        int j = i;
        while (j < n && a[j] <= hi) ++j;
        if (j > i) {  // [i, j) overlap or touch the new run: one run replaces them
            lo = std::min(lo, a[i]);
            hi = std::max(hi, b[j - 1]);
            a[i] = lo;
            b[i] = hi;
            const int gone = j - i - 1;
            for (int k = i + 1; k + gone < n; ++k) {
                a[k] = a[k + gone];
                b[k] = b[k + gone];
            }
            n -= gone;
            return;
        }
        if (n == kMax) {
            if (!outer) return;
            const int k = i == n ? n - 1 : i;  // the neighbour that swallows the run
            a[k] = std::min(a[k], lo);
            b[k] = std::max(b[k], hi);
            if (k + 1 < n && b[k] >= a[k + 1]) Add(a[k], b[k], outer);
            return;
        }
        for (int k = n; k > i; --k) {
            a[k] = a[k - 1];
            b[k] = b[k - 1];
        }
        a[i] = lo;
        b[i] = hi;
        ++n;
    }
    // The pixels whose centres the span covers, within [x0, x1).
    static void Pixels(const Span& s, int x0, int x1, int& lo, int& hi) {
        lo = std::max(x0, static_cast<int>(std::ceil(std::max(s.t0, -1e9f))));
        hi = std::min(x1, static_cast<int>(std::floor(std::min(s.t1, 1e9f))) + 1);
    }
    void Add(const Span& s, int x0, int x1, bool outer) {
        if (s.t0 > s.t1) return;
        int lo, hi;
        Pixels(s, x0, x1, lo, hi);
        Add(lo, hi, outer);
    }
    // This minus o.
    void Subtract(const Runs& o, bool outer) {
        Runs out;
        int j = 0;
        for (int i = 0; i < n; ++i) {
            int lo = a[i];
            const int hi = b[i];
            while (j < o.n && o.b[j] <= lo) ++j;
            for (int k = j; k < o.n && o.a[k] < hi; ++k) {
                if (o.a[k] > lo) out.Push(lo, o.a[k], outer);
                lo = std::max(lo, o.b[k]);
            }
            if (lo < hi) out.Push(lo, hi, outer);
        }
        *this = out;
    }
    void Intersect(const Runs& o, bool outer) {
        Runs out;
        for (int i = 0, j = 0; i < n && j < o.n;) {
            const int lo = std::max(a[i], o.a[j]), hi = std::min(b[i], o.b[j]);
            if (lo < hi) out.Push(lo, hi, outer);
            if (b[i] < o.b[j])
                ++i;
            else
                ++j;
        }
        *this = out;
    }

private:
    // Runs in order and apart, as subtracting and intersecting give them.
    void Push(int lo, int hi, bool outer) {
        if (n == kMax) {
            if (outer) b[n - 1] = hi;
            return;
        }
        a[n] = lo;
        b[n] = hi;
        ++n;
    }
};

// Signed distances in the shape's own coordinates; negative inside.
struct RectSdf {
    float cx, cy, hw, hh;
    float operator()(float x, float y) const {
        float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return Length(ox, oy) + std::min(std::max(qx, qy), 0.f);
    }
    // Where the row is within grow of the shape (grow < 0: at least -grow deep): where the row's
    // pixels may be (outer), or where they surely are (not outer), whichever way grow goes.
    bool RowSpan(Vector2 B, const RowLine& L, float grow, bool, Span& out) const { return out.Box(B, L, cx, cy, hw + grow, hh + grow); }
};

struct RoundedRectSdf {
    float cx, cy, hw, hh;
    float r[4];  // tl, tr, br, bl
    float operator()(float x, float y) const {
        float px = x - cx, py = y - cy;
        float rad = px < 0.f ? (py < 0.f ? r[0] : r[3]) : (py < 0.f ? r[1] : r[2]);
        float qx = std::fabs(px) - hw + rad, qy = std::fabs(py) - hh + rad;
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return Length(ox, oy) + std::min(std::max(qx, qy), 0.f) - rad;
    }
    // operator() for pixels x.. of a row, the corner's radius selected from values in registers.
    void Distances(Vector2 base, Vector2 step, int x, float* d) const {
        const float r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
        for (int i = 0; i < kBlock; ++i) {
            const float fx = static_cast<float>(x + i);
            float px = base.x + step.x * fx - cx, py = base.y + step.y * fx - cy;
            float left = py < 0.f ? r0 : r3, right = py < 0.f ? r1 : r2;
            float rad = px < 0.f ? left : right;
            float qx = std::fabs(px) - hw + rad, qy = std::fabs(py) - hh + rad;
            float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            d[i] = Length(ox, oy) + std::min(std::max(qx, qy), 0.f) - rad;
        }
    }
    // {d <= grow} of a box with every corner of radius rad is the core box grown by a disc of
    // rad + grow: two bands and four corner discs, a convex union whose row span is their hull.
    // A smaller radius gives a larger shape, so the smallest radius bounds from outside and the
    // largest from inside.
    bool RowSpan(Vector2 B, const RowLine& L, float grow, bool outer, Span& out) const {
        float rad = outer ? std::min({r[0], r[1], r[2], r[3]}) : std::max({r[0], r[1], r[2], r[3]});
        float reach = rad + grow;
        if (reach <= 0.f) return out.Box(B, L, cx, cy, hw + grow, hh + grow);
        float ix = hw - rad, iy = hh - rad;
        Span hull;
        hull.t0 = 1e30f;
        hull.t1 = -1e30f;
        Span piece = out;
        if (piece.Box(B, L, cx, cy, hw + grow, iy)) hull.Join(piece);
        piece = out;
        if (piece.Box(B, L, cx, cy, ix, hh + grow)) hull.Join(piece);
        for (float sx : {-1.f, 1.f})
            for (float sy : {-1.f, 1.f}) {
                piece = out;
                if (piece.Disc(B, L, cx + sx * ix, cy + sy * iy, reach)) hull.Join(piece);
            }
        if (hull.t0 > hull.t1) return false;
        out = hull;
        return true;
    }
};

struct CircleSdf {
    float cx, cy, r;
    float operator()(float x, float y) const { return Length(x - cx, y - cy) - r; }
    bool RowSpan(Vector2 B, const RowLine& L, float grow, bool, Span& out) const { return out.Disc(B, L, cx, cy, r + grow); }
};

struct EllipseSdf {
    float cx, cy, rx, ry;
    float invRx = 1.f, invRy = 1.f, invRx2 = 1.f, invRy2 = 1.f, invMin = 1.f, invMax = 1.f, minR = 1.f;
    RowLine unitLine{};  // the row step in the unit circle's space

    static EllipseSdf Make(float cx, float cy, float rx, float ry) {
        EllipseSdf e{cx, cy, rx, ry};
        e.invRx = 1.f / rx;
        e.invRy = 1.f / ry;
        e.invRx2 = e.invRx * e.invRx;
        e.invRy2 = e.invRy * e.invRy;
        e.minR = std::min(rx, ry);
        e.invMin = 1.f / e.minR;
        e.invMax = 1.f / std::max(rx, ry);
        return e;
    }
    float operator()(float x, float y) const {
        float px = x - cx, py = y - cy;
        float k0 = Length(px * invRx, py * invRy);
        float k1 = Length(px * invRx2, py * invRy2);
        if (k1 < 1e-9f) return -minR;
        return k0 * (k0 - 1.f) / k1;
    }
    // The distance at pixels x.. of a row, as operator() gives it (the centre's value selected
    // rather than branched to).
    void Distances(Vector2 base, Vector2 step, int x, float* d) const {
        const float centre = -minR;
        for (int i = 0; i < kBlock; ++i) {
            const float fx = static_cast<float>(x + i);
            float px = base.x + step.x * fx - cx, py = base.y + step.y * fx - cy;
            float k0 = Length(px * invRx, py * invRy);
            float k1 = Length(px * invRx2, py * invRy2);
            float v = k0 * (k0 - 1.f) / k1;
            d[i] = k1 < 1e-9f ? centre : v;
        }
    }
    // The scaled-circle distance never overstates the true one and changes at most 1 per unit.
    float Bound(float x, float y) const { return (Length((x - cx) * invRx, (y - cy) * invRy) - 1.f) * minR; }
    // Through Bound: within grow of it is the ellipse scaled by 1 + grow / min radius. Inside, the
    // distance is never deeper than the scaled-circle one with the max radius, which bounds from outside.
    void PrepareRows(const RowLine& L) { unitLine = RowLine::Of({L.S.x * invRx, L.S.y * invRy}); }
    bool RowSpan(Vector2 B, const RowLine&, float grow, bool outer, Span& out) const {
        const float k = outer && grow < 0.f ? invMax : invMin;
        return out.Disc({(B.x - cx) * invRx, (B.y - cy) * invRy}, unitLine, 0.f, 0.f, 1.f + grow * k);
    }
};

struct CapsuleSdf {
    Vector2 a, b;
    float r;
    float operator()(float x, float y) const { return SegmentDistance(x, y, a, b) - r; }
    // SegmentDistance for pixels x.. of a row, with its test for a point-like segment out of the loop.
    void Distances(Vector2 base, Vector2 step, int x, float* d) const {
        const float bax = b.x - a.x, bay = b.y - a.y;
        const float len2 = bax * bax + bay * bay;
        if (len2 > 1e-12f) {
            for (int i = 0; i < kBlock; ++i) {
                const float fx = static_cast<float>(x + i);
                float pax = base.x + step.x * fx - a.x, pay = base.y + step.y * fx - a.y;
                float h = Clamp01((pax * bax + pay * bay) / len2);
                d[i] = Length(pax - bax * h, pay - bay * h) - r;
            }
        } else {
            for (int i = 0; i < kBlock; ++i) {
                const float fx = static_cast<float>(x + i);
                d[i] = Length(base.x + step.x * fx - a.x, base.y + step.y * fx - a.y) - r;
            }
        }
    }
    Vector2 u{}, n{};
    float len = 0.f, invUs = 0.f, invNs = 0.f;
    void PrepareRows(const RowLine& L) {
        Vector2 axis = b - a;
        len = axis.Magnitude();
        if (len <= 1e-6f) return;
        u = axis / len;
        n = {-u.y, u.x};
        invUs = RowLine::Reciprocal(Vector2::Dot(L.S, u));
        invNs = RowLine::Reciprocal(Vector2::Dot(L.S, n));
    }
    bool RowSpan(Vector2 B, const RowLine& L, float grow, bool, Span& out) const {
        float rr = r + grow;
        if (rr <= 0.f) return false;
        Span ends[2] = {out, out};
        bool hitA = ends[0].Disc(B, L, a.x, a.y, rr), hitB = ends[1].Disc(B, L, b.x, b.y, rr);
        Span body = out;
        bool hitBody = false;
        if (len > 1e-6f) {
            Vector2 rel = B - a;
            hitBody = body.Slab(Vector2::Dot(rel, u), invUs, 0.f, len) && body.Slab(Vector2::Dot(rel, n), invNs, -rr, rr);
        }
        Span hull;
        hull.t0 = 1e30f;
        hull.t1 = -1e30f;
        if (hitA) hull.Join(ends[0]);
        if (hitB) hull.Join(ends[1]);
        if (hitBody) hull.Join(body);
        if (hull.t0 > hull.t1) return false;
        out = hull;
        return true;
    }
};

// Within level of a ring centred at the origin of P's space (level includes the caller's slack):
// the disc out to r + half + level less the one inside r - half - level.
void AnnulusRuns(Vector2 P, const RowLine& L, float r, float half, float level, bool outer, int x0, int x1, Runs& out) {
    Span disc;
    if (!disc.Disc(P, L, 0.f, 0.f, r + half + level)) return;
    out.Add(disc, x0, x1, outer);
    Span hole;
    if (!hole.Disc(P, L, 0.f, 0.f, r - half - level)) return;
    Runs inner;
    inner.Add(hole, x0, x1, !outer);
    out.Subtract(inner, outer);
}

struct RingSdf {
    float cx, cy, r, half;
    float operator()(float x, float y) const { return std::fabs(Length(x - cx, y - cy) - r) - half; }
    void Region(Vector2 B, const RowLine& L, float level, bool outer, int x0, int x1, Runs& out) const {
        AnnulusRuns({B.x - cx, B.y - cy}, L, r, half, level, outer, x0, x1, out);
    }
};

struct ArcSdf {
    float cx, cy, r, half;
    float sweep;     // radians, in (0, 2pi)
    Vector2 u0, u1;  // the directions of its ends; e0, e1 are the ends, relative to the centre
    Vector2 e0, e1;
    // The sector between the ends: both sides of the two end rays when it is at most half a turn,
    // either side when it is more (the same as measuring the angle, with no arc tangent).
    bool InSector(float px, float py) const {
        const bool after0 = u0.x * py - u0.y * px >= 0.f, before1 = px * u1.y - py * u1.x >= 0.f;
        return sweep <= Mathf::PI ? (after0 && before1) : (after0 || before1);
    }
    float operator()(float x, float y) const {
        float px = x - cx, py = y - cy;
        if (InSector(px, py)) return std::fabs(Length(px, py) - r) - half;
        return std::min(Length(px - e0.x, py - e0.y), Length(px - e1.x, py - e1.y)) - half;
    }
    void Distances(Vector2 base, Vector2 step, int x, float* d) const {
        const bool wide = sweep > Mathf::PI;
        for (int i = 0; i < kBlock; ++i) {
            const float fx = static_cast<float>(x + i);
            const float px = base.x + step.x * fx - cx, py = base.y + step.y * fx - cy;
            const float ring = std::fabs(Length(px, py) - r) - half;
            const float ends = std::min(Length(px - e0.x, py - e0.y), Length(px - e1.x, py - e1.y)) - half;
            const bool after0 = u0.x * py - u0.y * px >= 0.f, before1 = px * u1.y - py * u1.x >= 0.f;
            const bool in = wide ? (after0 | before1) : (after0 & before1);
            d[i] = in ? ring : ends;
        }
    }
    // The ring within the sector, and the round ends (which lie within the ring).
    void Region(Vector2 B, const RowLine& L, float level, bool outer, int x0, int x1, Runs& out) const {
        const Vector2 P{B.x - cx, B.y - cy}, S = L.S;
        AnnulusRuns(P, L, r, half, level, outer, x0, x1, out);
        if (out.n > 0) {
            Span after0, before1;
            const bool hit0 = after0.Slab(u0.x * P.y - u0.y * P.x, RowLine::Reciprocal(u0.x * S.y - u0.y * S.x), 0.f, 1e30f);
            const bool hit1 = before1.Slab(P.x * u1.y - P.y * u1.x, RowLine::Reciprocal(S.x * u1.y - S.y * u1.x), 0.f, 1e30f);
            Runs sector;
            if (sweep <= Mathf::PI) {
                Span both = after0;
                if (hit0 && hit1 && both.Slab(P.x * u1.y - P.y * u1.x, RowLine::Reciprocal(S.x * u1.y - S.y * u1.x), 0.f, 1e30f))
                    sector.Add(both, x0, x1, outer);
            } else {
                if (hit0) sector.Add(after0, x0, x1, outer);
                if (hit1) sector.Add(before1, x0, x1, outer);
            }
            out.Intersect(sector, outer);
        }
        for (Vector2 e : {e0, e1}) {
            Span cap;
            if (cap.Disc(P, L, e.x, e.y, half + level)) out.Add(cap, x0, x1, outer);
        }
    }
};

// The pixels of a row within rad of a segment.
void CapsuleRuns(Vector2 a, Vector2 b, float rad, Vector2 B, const RowLine& L, int x0, int x1, bool outer, Runs& out);

struct PolygonSdf {
    const Vector2* p;
    int n;
    int winding = 0;  // +1 / -1 for a convex polygon, 0 otherwise
    // A convex polygon with few sides keeps its edges as lines: its distance is the largest distance
    // to them (exact inside, corners stay sharp outside), and its rows are spans between them.
    static constexpr int MaxFastEdges = 8;
    int edges = 0;
    float nx[MaxFastEdges] = {}, ny[MaxFastEdges] = {}, off[MaxFastEdges] = {};

    void Prepare() {
        edges = 0;
        if (winding == 0 || n > MaxFastEdges) return;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            Vector2 e = p[i] - p[j];
            float len = e.Magnitude();
            if (len < 1e-9f) continue;
            float k = float(winding) / len;
            nx[edges] = e.y * k;
            ny[edges] = -e.x * k;
            off[edges] = nx[edges] * p[j].x + ny[edges] * p[j].y;
            ++edges;
        }
    }
    bool HasRowSpans() const { return edges > 0; }
    float invNs[MaxFastEdges] = {};
    void PrepareRows(const RowLine& L) {
        for (int i = 0; i < edges; ++i) invNs[i] = RowLine::Reciprocal(nx[i] * L.S.x + ny[i] * L.S.y);
    }
    bool RowSpan(Vector2 B, const RowLine&, float grow, bool, Span& out) const {
        for (int i = 0; i < edges; ++i)
            if (!out.Slab(nx[i] * B.x + ny[i] * B.y - off[i], invNs[i], -1e30f, grow)) return false;
        return true;
    }
    // The convex form: the largest distance to the edges. Any other: the nearest edge's distance,
    // signed by the crossings of a ray (flipped by a mask rather than a branch).
    void Distances(Vector2 base, Vector2 step, int x, float* d) const {
        float lx[kBlock], ly[kBlock];
        for (int i = 0; i < kBlock; ++i) {
            const float fx = static_cast<float>(x + i);
            lx[i] = base.x + step.x * fx;
            ly[i] = base.y + step.y * fx;
            d[i] = -1e30f;
        }
        if (edges > 0) {
            for (int e = 0; e < edges; ++e) {
                const float ex = nx[e], ey = ny[e], eo = off[e];
                for (int i = 0; i < kBlock; ++i) d[i] = std::max(d[i], ex * lx[i] + ey * ly[i] - eo);
            }
            return;
        }
        float best[kBlock];
        int inside[kBlock];
        for (int i = 0; i < kBlock; ++i) {
            best[i] = 1e30f;
            inside[i] = 0;
        }
        for (int k = 0, j = n - 1; k < n; j = k++) {
            const Vector2 a = p[j], b = p[k];
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float len2 = ex * ex + ey * ey;
            const float invLen2 = len2 > 1e-12f ? 1.f / len2 : 0.f, invEy = ey != 0.f ? 1.f / ey : 0.f;
            for (int i = 0; i < kBlock; ++i) {
                const float wx = lx[i] - a.x, wy = ly[i] - a.y;
                const float h = Clamp01((wx * ex + wy * ey) * invLen2);
                const float dx = wx - ex * h, dy = wy - ey * h;
                best[i] = std::min(best[i], dx * dx + dy * dy);
                const bool straddles = (a.y > ly[i]) != (b.y > ly[i]);
                inside[i] ^= static_cast<int>(straddles & (lx[i] < a.x + wy * ex * invEy));
            }
        }
        for (int i = 0; i < kBlock; ++i) {
            const float dist = std::sqrt(best[i]);
            d[i] = inside[i] ? -dist : dist;
        }
    }
    // Any other form with few enough points for a row's crossings: inside by the crossings of the
    // row, which flip in the same way as the distance's sign, and the edges' neighbourhood.
    static constexpr int kMaxRegionPoints = 64;
    bool HasRegions() const { return edges == 0 && n <= kMaxRegionPoints; }
    void Region(Vector2 B, const RowLine& L, float level, bool outer, int x0, int x1, Runs& out) const {
        float ts[kMaxRegionPoints];
        int m = 0;
        const Vector2 S = L.S;
        for (int k = 0, j = n - 1; k < n; j = k++) {
            const Vector2 a = p[j], b = p[k];
            const float sa = S.x * (a.y - B.y) - S.y * (a.x - B.x), sb = S.x * (b.y - B.y) - S.y * (b.x - B.x);
            if ((sa > 0.f) == (sb > 0.f)) continue;
            const float f = sa / (sa - sb);
            const float qx = a.x + (b.x - a.x) * f - B.x, qy = a.y + (b.y - a.y) * f - B.y;
            ts[m++] = (qx * S.x + qy * S.y) * L.invA;
        }
        std::sort(ts, ts + m);
        for (int k = 0; k + 1 < m; k += 2) {
            Span in;
            in.t0 = ts[k];
            in.t1 = ts[k + 1];
            out.Add(in, x0, x1, outer);
        }
        const float rad = std::fabs(level);
        if (rad <= 0.f) return;
        // Growing adds the edges' neighbourhood; shrinking takes it away, so it must then not miss a pixel.
        const bool bandOuter = level >= 0.f ? outer : !outer;
        Runs band;
        for (int k = 0, j = n - 1; k < n; j = k++) CapsuleRuns(p[j], p[k], rad, B, L, x0, x1, bandOuter, band);
        if (level >= 0.f) {
            for (int k = 0; k < band.n; ++k) out.Add(band.a[k], band.b[k], outer);
        } else {
            out.Subtract(band, outer);
        }
    }
    float operator()(float x, float y) const {
        if (edges > 0) {
            float d = -1e30f;
            for (int i = 0; i < edges; ++i) d = std::max(d, nx[i] * x + ny[i] * y - off[i]);
            return d;
        }
        float best = 1e30f;
        bool inside = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            Vector2 a = p[j], b = p[i];
            float ex = b.x - a.x, ey = b.y - a.y;
            float wx = x - a.x, wy = y - a.y;
            float len2 = ex * ex + ey * ey;
            float h = len2 > 1e-12f ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0.f;
            float dx = wx - ex * h, dy = wy - ey * h;
            best = std::min(best, dx * dx + dy * dy);
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
        }
        float d = std::sqrt(best);
        return inside ? -d : d;
    }
};

struct PolylineSdf {
    const Vector2* p;
    int n;
    bool closed;
    float half;
    float operator()(float x, float y) const {
        float best = 1e30f;
        for (int i = 0; i + 1 < n; ++i) best = std::min(best, SegmentDistance(x, y, p[i], p[i + 1]));
        if (closed && n > 2) best = std::min(best, SegmentDistance(x, y, p[n - 1], p[0]));
        if (n == 1) best = Length(x - p[0].x, y - p[0].y);
        return best - half;
    }
    void Distances(Vector2 base, Vector2 step, int x, float* d) const {
        float lx[kBlock], ly[kBlock], best[kBlock];
        for (int i = 0; i < kBlock; ++i) {
            const float fx = static_cast<float>(x + i);
            lx[i] = base.x + step.x * fx;
            ly[i] = base.y + step.y * fx;
            best[i] = 1e30f;
        }
        // A single point is a segment of no length.
        const int segments = n == 1 ? 1 : (closed && n > 2 ? n : n - 1);
        for (int k = 0; k < segments; ++k) {
            const Vector2 a = p[k], b = p[n == 1 ? 0 : (k + 1) % n];
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float len2 = ex * ex + ey * ey;
            const float invLen2 = len2 > 1e-12f ? 1.f / len2 : 0.f;
            for (int i = 0; i < kBlock; ++i) {
                const float wx = lx[i] - a.x, wy = ly[i] - a.y;
                const float h = Clamp01((wx * ex + wy * ey) * invLen2);
                const float dx = wx - ex * h, dy = wy - ey * h;
                best[i] = std::min(best[i], dx * dx + dy * dy);
            }
        }
        for (int i = 0; i < kBlock; ++i) d[i] = std::sqrt(best[i]) - half;
    }
    void Region(Vector2 B, const RowLine& L, float level, bool outer, int x0, int x1, Runs& out) const {
        const float rad = half + level;
        if (rad <= 0.f) return;
        if (n == 1) {
            Span dot;
            if (dot.Disc(B, L, p[0].x, p[0].y, rad)) out.Add(dot, x0, x1, outer);
            return;
        }
        for (int i = 0; i + 1 < n; ++i) CapsuleRuns(p[i], p[i + 1], rad, B, L, x0, x1, outer, out);
        if (closed && n > 2) CapsuleRuns(p[n - 1], p[0], rad, B, L, x0, x1, outer, out);
    }
};

void CapsuleRuns(Vector2 a, Vector2 b, float rad, Vector2 B, const RowLine& L, int x0, int x1, bool outer, Runs& out) {
    CapsuleSdf cap{a, b, rad};
    cap.PrepareRows(L);
    Span span;
    if (cap.RowSpan(B, L, 0.f, outer, span)) out.Add(span, x0, x1, outer);
}

// A shape drawn once into a tile of its own: the premultiplied colours that would be blended over
// its pixel box, so blending the tile gives the pixels drawing the shape there gives. Only what
// each row needs is kept, packed: its edges, and its middle unless that is one colour, so blending
// a tile reads little more memory than the shape's outline.
struct ShapeTile {
    // Sixteen bytes: a frame blends hundreds of tiles, and reading their rows is much of the cost.
    // A tile is a small shape's box, so its places and offsets fit in 16 bits.
    struct Row {
        int16_t x0, o0, o1, x1;  // the row has pixels in [x0, x1); [o0, o1) is its middle
        uint16_t offset;         // of the row's kept pixels: [x0, o0), the middle unless solid, [o1, x1)
        bool solid;              // the middle is one colour
        bool opaque;             // a kept middle is opaque throughout (copied, not blended)
        uint32_t color;          // a solid middle's colour
        static Row Make(int x0, int o0, int o1, int x1, size_t offset, uint32_t color, bool solid, bool opaque) {
            return {static_cast<int16_t>(x0), static_cast<int16_t>(o0), static_cast<int16_t>(o1), static_cast<int16_t>(x1),
                    static_cast<uint16_t>(offset), solid, opaque, color};
        }
    };
    std::vector<uint32_t> pixels;  // at least the whole box, for drawing into
    std::vector<Row> rows;
    int w = 0, h = 0;

    size_t Bytes() const { return pixels.capacity() * sizeof(uint32_t) + rows.capacity() * sizeof(Row); }
    void Reset(int width, int height) {
        w = width;
        h = height;
        if (pixels.size() < static_cast<size_t>(w) * h) pixels.resize(static_cast<size_t>(w) * h);
        rows.resize(h);
    }
    // For shapes drawn over the whole box (cleared first): finds each row's reach and its opaque
    // stretch and packs the rows in place.
    void Pack() {
        uint32_t* data = pixels.data();
        size_t out = 0;  // never past the row being read, so packing in place is safe
        auto keep = [&](const uint32_t* from, int n) {
            std::memmove(data + out, from, static_cast<size_t>(n) * sizeof(uint32_t));
            out += static_cast<size_t>(n);
        };
        for (int y = 0; y < h; ++y) {
            const uint32_t* p = data + static_cast<size_t>(y) * w;
            int x0 = 0, x1 = w;
            while (x0 < x1 && p[x0] == 0) ++x0;
            while (x1 > x0 && p[x1 - 1] == 0) --x1;
            int o0 = x0;
            while (o0 < x1 && (p[o0] >> 24) != 255) ++o0;
            int o1 = o0;
            while (o1 < x1 && (p[o1] >> 24) == 255) ++o1;
            bool solid = o1 > o0;
            for (int x = o0; x < o1 && solid; ++x) solid = p[x] == p[o0];
            rows[y] = Row::Make(x0, o0, o1, x1, out, solid ? p[o0] : 0u, solid, true);
            keep(p + x0, o0 - x0);
            if (!solid) keep(p + o0, o1 - o0);
            keep(p + o1, x1 - o1);
        }
    }
};

struct Raster {
    uint32_t* pixels;
    int stride;
    SoftwareCanvas::IntRect area;
    Transform2D inverse;  // pixel -> local
    float pixelsPerUnit;
    float lipschitz;      // bound on how fast the pixel-space distance changes per pixel
    float soft;           // width of the edge ramp in pixels
    float outlinePx;      // 0: no outline
    uint32_t fill, outline;  // premultiplied, opacity applied
    bool gradient;
    bool vertical;
    uint32_t fillEnd;
    float g0, gInv;       // local coordinate where the gradient starts, 1 / its length
    bool additive;
    ShapeTile* tile = nullptr;  // set: the rows go packed into the tile (pixels, stride unused)
    // Pixel (x, y) of the shape's own grid (area is in it) is pixel (x + ox, y + oy) of the target.
    int ox = 0, oy = 0;
    ptrdiff_t RowStart(int y) const { return static_cast<ptrdiff_t>(y + oy) * stride + ox; }
};

template <class Sdf>
struct Rasteriser {
    const Raster& R;
    const Sdf& sdf;
    float halfSoft, invSoft;
    bool hasOutline, solidFill;

    Rasteriser(const Raster& r, const Sdf& f) : R(r), sdf(f) {
        halfSoft = R.soft * 0.5f;
        invSoft = 1.f / R.soft;
        hasOutline = R.outlinePx > 0.f;
        solidFill = !R.gradient && (R.fill >> 24) == 255 && !R.additive;
    }

    void Put(uint32_t& dst, uint32_t src) const {
        if (R.additive)
            BlendAdd(dst, src);
        else
            BlendOver(dst, src);
    }
    uint32_t FillAt(float lx, float ly) const {
        if (!R.gradient) return R.fill;
        float t = ((R.vertical ? ly : lx) - R.g0) * R.gInv;
        uint32_t k = static_cast<uint32_t>(std::clamp(t, 0.f, 1.f) * 255.f + 0.5f);
        return Scale(R.fill, 255 - k) + Scale(R.fillEnd, k);
    }
    uint32_t Cov(float d) const {
        float c = 0.5f - d * invSoft;
        if (c <= 0.f) return 0;
        if (c >= 1.f) return 255;
        return static_cast<uint32_t>(c * 255.f + 0.5f);
    }
    // One pixel's coverage from its distance.
    void Shade(uint32_t& dst, float lx, float ly, float deepInside) const {
        float d = sdf(lx, ly) * R.pixelsPerUnit;
        if (d >= halfSoft) return;
        if (d <= deepInside) {
            uint32_t f = FillAt(lx, ly);
            if (solidFill)
                dst = f;
            else
                Put(dst, f);
            return;
        }
        uint32_t outer = Cov(d);
        uint32_t color;
        if (hasOutline) {
            uint32_t inner = Cov(d + R.outlinePx);
            if (inner == 0 && outer == 255)
                color = R.outline;
            else
                color = (inner ? Scale(FillAt(lx, ly), inner) : 0u) + Scale(R.outline, outer - inner);
        } else {
            color = outer == 255 ? FillAt(lx, ly) : Scale(FillAt(lx, ly), outer);
        }
        Put(dst, color);
    }
    // Blends a run of source pixels. Blending over with the alpha's complement is exact at both ends
    // (a transparent source keeps the pixel, an opaque one replaces it), so no pixel needs a branch.
    void BlendRun(uint32_t* row, const uint32_t* src, int n) const {
        if (R.additive) {
            for (int i = 0; i < n; ++i) BlendAdd(row[i], src[i]);
        } else {
            OverRun(row, src, n);
        }
    }
    void GradientBlock(uint32_t* out, int x, Vector2 base, Vector2 step) const {
        const float b = R.vertical ? base.y : base.x, s = R.vertical ? step.y : step.x;
        for (int i = 0; i < kBlock; ++i) {
            float t = (b + s * static_cast<float>(x + i) - R.g0) * R.gInv;
            uint32_t k = static_cast<uint32_t>(static_cast<int>(Clamp01(t) * 255.f + 0.5f));
            out[i] = Scale(R.fill, 255 - k) + Scale(R.fillEnd, k);
        }
    }
    // dst is pixel x0's. Store: dst is a clear tile's, so the colours are written rather than blended.
    template <bool Store = false>
    void FillRun(uint32_t* dst, int x0, int x1, Vector2 base, Vector2 step) const {
        const int n = x1 - x0;
        if (!R.gradient) {
            if (solidFill || Store) {
                std::fill(dst, dst + n, R.fill);
            } else if (R.additive) {
                for (int i = 0; i < n; ++i) BlendAdd(dst[i], R.fill);
            } else {
                OverRun(dst, R.fill, n);
            }
            return;
        }
        alignas(64) uint32_t colors[kBlock];
        for (int x = x0; x < x1; x += kBlock) {
            GradientBlock(colors, x, base, step);
            const int m = std::min(kBlock, x1 - x);
            if (Store)
                std::copy(colors, colors + m, dst + (x - x0));
            else
                BlendRun(dst + (x - x0), colors, m);
        }
    }

    // Edge pixels a block at a time: first the distances, in loops without branches the compiler
    // turns into vector code, then coverage and colour, then the blend. The result is the same as
    // shading each pixel on its own (a fully covered or empty pixel comes out of the same formulas).
    template <bool Store = false>
    void ShadeRun(uint32_t* dst, int x0, int x1, Vector2 base, Vector2 step) const {
        alignas(64) float d[kBlock];
        alignas(64) uint32_t fills[kBlock];
        alignas(64) uint32_t colors[kBlock];
        const float ppu = R.pixelsPerUnit, outlinePx = R.outlinePx, inv = invSoft;
        const uint32_t outline = R.outline;
        for (int x = x0; x < x1; x += kBlock) {
            if constexpr (requires { sdf.Distances(base, step, x, d); })
                sdf.Distances(base, step, x, d);
            else
                for (int i = 0; i < kBlock; ++i) {
                    const float fx = static_cast<float>(x + i);
                    d[i] = sdf(base.x + step.x * fx, base.y + step.y * fx);
                }
            if (R.gradient)
                GradientBlock(fills, x, base, step);
            else
                std::fill(fills, fills + kBlock, R.fill);
            for (int i = 0; i < kBlock; ++i) {
                const float px = d[i] * ppu;
                const float co = Clamp01(0.5f - px * inv);
                const float ci = Clamp01(0.5f - (px + outlinePx) * inv);
                // Through int: a float converts to a signed integer in one vector instruction.
                const uint32_t outer = static_cast<uint32_t>(static_cast<int>(co * 255.f + 0.5f));
                const uint32_t inner = static_cast<uint32_t>(static_cast<int>(ci * 255.f + 0.5f));
                colors[i] = Scale(fills[i], inner) + Scale(outline, outer - inner);
            }
            const int m = std::min(kBlock, x1 - x);
            if (Store)
                std::copy(colors, colors + m, dst + (x - x0));
            else
                BlendRun(dst + (x - x0), colors, m);
        }
    }

    static constexpr bool kConvex = requires(Span sp, RowLine l) { sdf.RowSpan(Vector2{}, l, 0.f, true, sp); };
    static constexpr bool kRegions = requires(Runs r, RowLine l) { sdf.Region(Vector2{}, l, 0.f, true, 0, 0, r); };

    void Run() const {
        if constexpr (kConvex) {
            bool spans = true;
            if constexpr (requires { sdf.HasRowSpans(); }) spans = sdf.HasRowSpans();
            if (spans) {
                RunRows<true>();
                return;
            }
        }
        if constexpr (kRegions) {
            bool regions = true;
            if constexpr (requires { sdf.HasRegions(); }) regions = sdf.HasRegions();
            if (regions) {
                RunRows<false>();
                return;
            }
        }
        RunMarch();
    }

    // The pixels of a row with d <= level (local units, slack included): a superset when outer,
    // else a subset.
    template <bool Convex>
    static void RowRegion(const Sdf& shape, Vector2 B, const RowLine& L, float level, bool outer, int x0, int x1,
                          Runs& out) {
        out.n = 0;
        if constexpr (Convex) {
            Span span;
            if (shape.RowSpan(B, L, level, outer, span)) out.Add(span, x0, x1, outer);
        } else {
            shape.Region(B, L, level, outer, x0, x1, out);
        }
    }

    enum class Part : uint8_t { Edge, Fill, Outline };
    struct Piece {
        int a, b;
        Part part;
    };
    // Splits the row's drawn runs into edge pixels (shaded), solid fill and solid outline.
    static int Compose(const Runs& drawn, const Runs& fill, const Runs& outline, Piece* out) {
        Piece marks[2 * Runs::kMax];
        int m = 0;
        for (int i = 0, j = 0; i < fill.n || j < outline.n;) {
            if (j >= outline.n || (i < fill.n && fill.a[i] < outline.a[j]))
                marks[m++] = {fill.a[i], fill.b[i], Part::Fill}, ++i;
            else
                marks[m++] = {outline.a[j], outline.b[j], Part::Outline}, ++j;
        }
        int n = 0, k = 0;
        for (int i = 0; i < drawn.n; ++i) {
            int at = drawn.a[i];
            const int end = drawn.b[i];
            while (k < m && marks[k].b <= at) ++k;
            for (; k < m && marks[k].a < end; ++k) {
                const int lo = std::max(marks[k].a, at), hi = std::min(marks[k].b, end);
                if (marks[k].part == Part::Outline && hi - lo < 2 * kBlock) continue;
                if (lo > at) out[n++] = {at, lo, Part::Edge};
                if (hi > lo) out[n++] = {lo, hi, marks[k].part};
                at = std::max(at, hi);
                if (marks[k].b > end) break;
            }
            if (at < end) out[n++] = {at, end, Part::Edge};
        }
        return n;
    }
    template <bool Store = false>
    void OutlineRun(uint32_t* dst, int n) const {
        if (Store || (!R.additive && (R.outline >> 24) == 255))
            std::fill(dst, dst + n, R.outline);
        else if (R.additive)
            for (int i = 0; i < n; ++i) BlendAdd(dst[i], R.outline);
        else
            OverRun(dst, R.outline, n);
    }
    template <bool Store = false>
    void Emit(uint32_t* dst, const Piece& piece, Vector2 base, Vector2 step) const {
        switch (piece.part) {
            case Part::Edge: ShadeRun<Store>(dst, piece.a, piece.b, base, step); break;
            case Part::Fill: FillRun<Store>(dst, piece.a, piece.b, base, step); break;
            case Part::Outline: OutlineRun<Store>(dst, piece.b - piece.a); break;
        }
    }

    // Row by row from the geometry: where the shape may reach, where its fill is solid and where
    // its outline is; only the pixels between them are shaded, a block at a time.
    template <bool Convex>
    void RunRows() const {
        const float deepInside = -halfSoft - R.outlinePx;
        const Vector2 step{R.inverse.a, R.inverse.b};
        const RowLine line = RowLine::Of(step);
        Sdf shape = sdf;
        if constexpr (requires { shape.PrepareRows(line); }) shape.PrepareRows(line);
        // A little slack on both sides absorbs rounding in the span arithmetic.
        const float ppu = R.pixelsPerUnit;
        const float grow = (halfSoft + 0.05f) / ppu;
        const float shrink = (-deepInside + 0.05f) / ppu;
        // An outline wider than the edge ramp has pixels of its colour alone: fully covered by the
        // shape, not at all by the fill. Filled, they save shading only where that splits no block
        // of edge pixels in two, so a thin outline is shaded whole.
        const bool outlineBand = hasOutline && R.outlinePx > R.soft + 2 * kBlock;
        const float bandIn = -(halfSoft + 0.05f) / ppu, bandOut = (halfSoft - R.outlinePx + 0.05f) / ppu;
        // A tile's rows go packed one after another; a middle of one colour is not written at all.
        ShapeTile* tile = Convex ? R.tile : nullptr;
        size_t out = 0;
        const bool opaqueMiddle = !R.additive && (R.fill >> 24) == 255 && (!R.gradient || (R.fillEnd >> 24) == 255);
        const int x0 = R.area.x0, x1 = R.area.x1;
        Runs drawn, fill, outline, within;
        Piece pieces[5 * Runs::kMax + 2];  // each drawn run and each mark, and an edge before each mark
        for (int y = R.area.y0; y < R.area.y1; ++y) {
            if (tile) tile->rows[y] = ShapeTile::Row::Make(0, 0, 0, 0, out, 0u, false, false);
            const Vector2 base = R.inverse.Apply({0.5f, y + 0.5f});
            RowRegion<Convex>(shape, base, line, grow, true, x0, x1, drawn);
            if (drawn.n == 0) continue;
            RowRegion<Convex>(shape, base, line, -shrink, false, x0, x1, fill);
            outline.n = 0;
            if (outlineBand) {
                RowRegion<Convex>(shape, base, line, bandIn, false, x0, x1, outline);
                if (outline.n > 0) {
                    RowRegion<Convex>(shape, base, line, bandOut, true, x0, x1, within);
                    outline.Subtract(within, false);
                }
            }
            const int count = Compose(drawn, fill, outline, pieces);
            if (tile) {
                // One run (the shape is convex): its edges are kept, its fill is the middle.
                uint32_t* data = tile->pixels.data();
                ShapeTile::Row& r = tile->rows[y];
                r.x0 = pieces[0].a;
                r.x1 = pieces[count - 1].b;
                r.o0 = r.o1 = r.x1;
                for (int i = 0; i < count; ++i) {
                    const Piece& piece = pieces[i];
                    if (piece.part == Part::Fill && r.o0 == r.x1) {
                        r.o0 = piece.a;
                        r.o1 = piece.b;
                        if (!R.gradient) {
                            r.solid = true;
                            r.color = R.fill;
                            continue;
                        }
                        r.opaque = opaqueMiddle;
                    }
                    Emit<true>(data + out, piece, base, step);
                    out += static_cast<size_t>(piece.b - piece.a);
                }
                continue;
            }
            uint32_t* row = R.pixels + R.RowStart(y);
            for (int i = 0; i < count; ++i) Emit(row + pieces[i].a, pieces[i], base, step);
        }
    }

    // Any shape: walks each row, leaping over stretches the distance proves empty or solid.
    void RunMarch() const {
        const float deepInside = -halfSoft - R.outlinePx;
        const float invL = 1.f / R.lipschitz;
        const Vector2 step{R.inverse.a, R.inverse.b};
        for (int y = R.area.y0; y < R.area.y1; ++y) {
            const ptrdiff_t row = R.RowStart(y);
            const Vector2 base = R.inverse.Apply({0.5f, y + 0.5f});
            int x = R.area.x0;
            while (x < R.area.x1) {
                const float lx = base.x + step.x * x, ly = base.y + step.y * x;
                float b;
                if constexpr (requires { sdf.Bound(lx, ly); })
                    b = sdf.Bound(lx, ly) * R.pixelsPerUnit;
                else
                    b = sdf(lx, ly) * R.pixelsPerUnit;
                if (b >= halfSoft) {
                    x += std::max(1, static_cast<int>((b - halfSoft) * invL));
                    continue;
                }
                if (b <= deepInside) {
                    int end = std::min(R.area.x1, x + 1 + static_cast<int>((deepInside - b) * invL));
                    FillRun(R.pixels + (row + x), x, end, base, step);
                    x = end;
                    continue;
                }
                Shade(R.pixels[row + x], lx, ly, deepInside);
                ++x;
            }
        }
    }
};

template <class Sdf>
void RasterShape(const Raster& R, const Sdf& sdf) {
    Rasteriser<Sdf>(R, sdf).Run();
}

// Whether the shape is drawn by row spans (then it can draw its rows packed into a tile).
template <class Sdf>
bool DrawnBySpans(const Sdf& sdf) {
    if constexpr (requires(Span sp, RowLine l) { sdf.RowSpan(Vector2{}, l, 0.f, true, sp); }) {
        if constexpr (requires { sdf.HasRowSpans(); }) return sdf.HasRowSpans();
        return true;
    }
    return false;
}

// +1 or -1 when the polygon is convex (by its turning), 0 otherwise.
int ConvexWinding(const Vector2* p, int n) {
    int sign = 0;
    float turning = 0.f;
    for (int i = 0; i < n; ++i) {
        Vector2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
        Vector2 e0 = b - a, e1 = c - b;
        float cross = e0.x * e1.y - e0.y * e1.x;
        if (std::fabs(cross) > 1e-9f) {
            int s = cross > 0.f ? 1 : -1;
            if (sign != 0 && s != sign) return 0;
            sign = s;
        }
        turning += std::atan2(cross, Vector2::Dot(e0, e1));
    }
    return std::fabs(std::fabs(turning) - 2.f * Mathf::PI) < 0.1f ? sign : 0;
}

// Singular values of the linear part, for the pixel size of a local unit and how uneven it is.
void LinearScales(const Transform2D& t, float& smax, float& smin) {
    float e = (t.a + t.d) * 0.5f, f = (t.a - t.d) * 0.5f, g = (t.b + t.c) * 0.5f, h = (t.b - t.c) * 0.5f;
    float q = Length(e, h), r = Length(f, g);
    smax = q + r;
    smin = std::fabs(q - r);
}


using ShapeSdf = std::variant<RectSdf, RoundedRectSdf, CircleSdf, EllipseSdf, CapsuleSdf, RingSdf, ArcSdf, PolygonSdf,
                              PolylineSdf>;
using IntRect = SoftwareCanvas::IntRect;

struct ShapeJob {
    Raster raster;
    ShapeSdf sdf;
    int pointOffset;  // into the batch's points; -1: the shape's own
};

// A text line: its fill coverage over its outline coverage, composed as one layer and then faded, so
// a fading text shows what is behind it rather than its own outline through its fill. Bitmap space
// is the fill bitmap's pixels; the outline bitmap starts outline pixels up and left of it.
struct CoverageJob {
    const uint8_t* fill;  // null: outline only
    int w, h;
    const uint8_t* outline;  // null: fill only
    int ow, oh, o;
    int x0, y0;  // the fill bitmap's top-left pixel, when not mapped
    bool mapped;
    Transform2D inverse;  // canvas pixel -> bitmap pixel, when mapped
    uint32_t fillColor, outlineColor;  // premultiplied, unfaded
    uint32_t opacity;  // 0..255
};

struct ImageJob {
    const Image* image;
    Transform2D toUnit;  // canvas pixel -> destination unit square
    RectF src;
    float sx0, sy0, sx1, sy1;
    uint32_t tint;
    bool plainTint;
    bool nearest;
};

struct FillJob {
    uint32_t color;
};

// Points straight at the tile's rows and pixels, so a band fetching them ahead need not read the
// tile first.
struct TileJob {
    const ShapeTile::Row* rows;
    const uint32_t* pixels;
    int x0, y0;  // the tile's top-left pixel
    bool additive;
    static TileJob Of(const ShapeTile& tile, int x0, int y0, bool additive) {
        return {tile.rows.data(), tile.pixels.data(), x0, y0, additive};
    }
};

// The tiles a band blends lie scattered in memory: a band asks for a tile's rows two commands
// before it blends it and for its first pixels one before, so the wait overlaps other work.
inline void FetchAhead(const TileJob& t, const IntRect& area, const IntRect& band, bool pixels) {
    const ShapeTile::Row* row = t.rows + (std::max(area.y0, band.y0) - t.y0);
    if (!pixels) {
        __builtin_prefetch(row);
        __builtin_prefetch(row + 4);
        return;
    }
    __builtin_prefetch(t.pixels + row->offset);
    __builtin_prefetch(t.pixels + row->offset + 16);
}

// Shapes, text and images wait in lists of their own and a command names its job's place, so the
// commands each band walks stay small (most of a frame's are tiles).
template <class J>
struct Stored {
    uint32_t index;
};
using Job = std::variant<Stored<ShapeJob>, Stored<CoverageJob>, Stored<ImageJob>, FillJob, TileJob>;

struct Command {
    IntRect area;
    Job job;
};

struct StoredJobs {
    std::vector<ShapeJob> shapes;
    std::vector<CoverageJob> texts;
    std::vector<ImageJob> images;
    void Swap(StoredJobs& o) {
        shapes.swap(o.shapes);
        texts.swap(o.texts);
        images.swap(o.images);
    }
    void Clear() {
        shapes.clear();
        texts.clear();
        images.clear();
    }
    Job Keep(const ShapeJob& j) { return Put(shapes, j); }
    Job Keep(const CoverageJob& j) { return Put(texts, j); }
    Job Keep(const ImageJob& j) { return Put(images, j); }
    Job Keep(const FillJob& j) { return j; }
    Job Keep(const TileJob& j) { return j; }

private:
    template <class J>
    static Job Put(std::vector<J>& list, const J& j) {
        list.push_back(j);
        return Stored<J>{static_cast<uint32_t>(list.size() - 1)};
    }
};

IntRect Intersect(const IntRect& a, const IntRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Bounding pixel box of a map's image of the rect [0,w]x[0,h].
IntRect MappedBox(const Transform2D& map, float w, float h) {
    Vector2 c[4] = {map.Apply({0, 0}), map.Apply({w, 0}), map.Apply({w, h}), map.Apply({0, h})};
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (auto& q : c) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
}

void RunShape(const ShapeJob& job, const IntRect& area, const std::vector<Vector2>& points) {
    Raster R = job.raster;
    R.area = {area.x0 - R.ox, area.y0 - R.oy, area.x1 - R.ox, area.y1 - R.oy};
    std::visit(
        [&](auto sdf) {
            if constexpr (requires { sdf.p; })
                if (job.pointOffset >= 0) sdf.p = points.data() + job.pointOffset;
            RasterShape(R, sdf);
        },
        job.sdf);
}

// The text layer's pixel for a fill and an outline coverage: fill over outline, then faded.
inline uint32_t TextPixel(const CoverageJob& job, uint32_t fc, uint32_t oc) {
    uint32_t fp = fc == 0 ? 0u : fc == 255 ? job.fillColor : Scale(job.fillColor, fc);
    uint32_t layer = fp;
    if (oc) {
        uint32_t op = oc == 255 ? job.outlineColor : Scale(job.outlineColor, oc);
        layer += Scale(op, 255 - (fp >> 24));
    }
    return job.opacity == 255 ? layer : Scale(layer, job.opacity);
}

// Text pixels four at a time: fill over outline, faded, then over the target, in the arithmetic of
// one at a time (scaling by 255 or by 0 is exact, so no pixel needs a branch).
void BlendTextRun(uint32_t* dst, const uint8_t* fc, const uint8_t* oc, int n, const CoverageJob& job) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i fill = _mm_set1_epi32(static_cast<int>(job.fillColor));
    const __m128i outline = _mm_set1_epi32(static_cast<int>(job.outlineColor));
    const __m128i fade = _mm_set1_epi16(static_cast<short>(job.opacity)), full = _mm_set1_epi16(255), zero = _mm_setzero_si128();
    // Four coverages, each into both 16-bit halves of its pixel's lane.
    auto spread = [&](const uint8_t* c) {
        uint32_t v;
        std::memcpy(&v, c, sizeof v);
        const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero);
        return _mm_unpacklo_epi16(w, w);
    };
    auto complement = [&](__m128i c) {
        const __m128i a = _mm_srli_epi32(c, 24);
        return _mm_sub_epi16(full, _mm_or_si128(a, _mm_slli_epi32(a, 16)));
    };
    for (; i + 4 <= n; i += 4) {
        uint32_t any;
        std::memcpy(&any, fc + i, sizeof any);
        uint32_t anyOutline;
        std::memcpy(&anyOutline, oc + i, sizeof anyOutline);
        if ((any | anyOutline) == 0) continue;
        const __m128i fp = Scale4(fill, spread(fc + i));
        __m128i layer = _mm_add_epi32(fp, Scale4(Scale4(outline, spread(oc + i)), complement(fp)));
        if (job.opacity != 255) layer = Scale4(layer, fade);
        __m128i* at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_add_epi32(layer, Scale4(d, complement(layer))));
    }
#endif
    for (; i < n; ++i)
        if (fc[i] | oc[i]) BlendOver(dst[i], TextPixel(job, fc[i], oc[i]));
}

void Run(Image& target, const CoverageJob& job, const IntRect& area) {
    if (!job.mapped) {
        IntRect r = area;
        for (int y = r.y0; y < r.y1; ++y) {
            uint32_t* row = target.Row(y);
            const int fy = y - job.y0, oy = fy + job.o;
            const bool fillRow = job.fill && fy >= 0 && fy < job.h;
            const bool outlineRow = job.outline && oy >= 0 && oy < job.oh;
            if (!fillRow && !outlineRow) continue;
            const uint8_t* f = fillRow ? job.fill + static_cast<size_t>(fy) * job.w : nullptr;
            const uint8_t* o = outlineRow ? job.outline + static_cast<size_t>(oy) * job.ow : nullptr;
            // Both coverages of a stretch of the row side by side, zero where a bitmap does not
            // reach, so the stretch blends without a test per pixel.
            const int fx0 = job.x0, fx1 = job.x0 + job.w, ox0 = job.x0 - job.o, ox1 = ox0 + job.ow;
            const int from = std::max(r.x0, std::min(f ? fx0 : ox0, o ? ox0 : fx0));
            const int to = std::min(r.x1, std::max(f ? fx1 : ox1, o ? ox1 : fx1));
            constexpr int kStretch = 256;
            alignas(16) uint8_t fc[kStretch], oc[kStretch];
            for (int x = from; x < to; x += kStretch) {
                const int end = std::min(to, x + kStretch), n = end - x;
                auto gather = [&](uint8_t* out, const uint8_t* cov, int c0, int c1) {
                    std::fill(out, out + n, uint8_t(0));
                    const int a = std::max(x, c0), b = std::min(end, c1);
                    if (cov && a < b) std::copy(cov + (a - c0), cov + (b - c0), out + (a - x));
                };
                gather(fc, f, fx0, fx1);
                gather(oc, o, ox0, ox1);
                BlendTextRun(row + x, fc, oc, n, job);
            }
        }
        return;
    }
    auto at = [](const uint8_t* cov, int w, int h, int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return cov[static_cast<size_t>(y) * w + x];
    };
    auto sample = [&](const uint8_t* cov, int w, int h, float gx, float gy) -> uint32_t {
        if (!cov || gx < -1.f || gy < -1.f || gx >= w || gy >= h) return 0;
        int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        float fx = gx - ix, fy = gy - iy;
        float k = (at(cov, w, h, ix, iy) * (1 - fx) + at(cov, w, h, ix + 1, iy) * fx) * (1 - fy) +
                  (at(cov, w, h, ix, iy + 1) * (1 - fx) + at(cov, w, h, ix + 1, iy + 1) * fx) * fy;
        return std::min(uint32_t(k + 0.5f), 255u);
    };
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row = target.Row(y);
        for (int x = area.x0; x < area.x1; ++x) {
            Vector2 p = job.inverse.Apply({x + 0.5f, y + 0.5f});
            float gx = p.x - 0.5f, gy = p.y - 0.5f;
            uint32_t fc = sample(job.fill, job.w, job.h, gx, gy);
            uint32_t oc = sample(job.outline, job.ow, job.oh, gx + job.o, gy + job.o);
            if (fc | oc) BlendOver(row[x], TextPixel(job, fc, oc));
        }
    }
}

void Run(Image& target, const ImageJob& job, const IntRect& area) {
    const Image& image = *job.image;
    const int iw = image.Width();
    const uint32_t* pix = image.Pixels();
    const RectF& src = job.src;
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row = target.Row(y);
        for (int x = area.x0; x < area.x1; ++x) {
            Vector2 u = job.toUnit.Apply({x + 0.5f, y + 0.5f});
            if (u.x < 0.f || u.y < 0.f || u.x >= 1.f || u.y >= 1.f) continue;
            float fx = src.x + u.x * src.w, fy = src.y + u.y * src.h;
            uint32_t s;
            if (job.nearest) {
                int ix = std::clamp(int(fx), int(job.sx0), int(job.sx1) - 1);
                int iy = std::clamp(int(fy), int(job.sy0), int(job.sy1) - 1);
                s = pix[static_cast<size_t>(iy) * iw + ix];
            } else {
                float gx = std::clamp(fx - 0.5f, job.sx0, job.sx1 - 1.f), gy = std::clamp(fy - 0.5f, job.sy0, job.sy1 - 1.f);
                int x0 = int(gx), y0 = int(gy);
                int x1 = std::min(x0 + 1, int(job.sx1) - 1), y1 = std::min(y0 + 1, int(job.sy1) - 1);
                uint32_t kx = uint32_t((gx - x0) * 255.f + 0.5f), ky = uint32_t((gy - y0) * 255.f + 0.5f);
                const uint32_t* r0 = pix + static_cast<size_t>(y0) * iw;
                const uint32_t* r1 = pix + static_cast<size_t>(y1) * iw;
                uint32_t top = Scale(r0[x0], 255 - kx) + Scale(r0[x1], kx);
                uint32_t bottom = Scale(r1[x0], 255 - kx) + Scale(r1[x1], kx);
                s = Scale(top, 255 - ky) + Scale(bottom, ky);
            }
            if (!job.plainTint) s = Multiply(s, job.tint);
            BlendOver(row[x], s);
        }
    }
}

void Run(Image& target, const FillJob& job, const IntRect& area) {
    for (int y = area.y0; y < area.y1; ++y) std::fill(target.Row(y) + area.x0, target.Row(y) + area.x1, job.color);
}

void Run(Image& target, const TileJob& job, const IntRect& area) {
    const int cx0 = area.x0 - job.x0, cx1 = area.x1 - job.x0;
    for (int y = area.y0; y < area.y1; ++y) {
        const ShapeTile::Row& row = job.rows[y - job.y0];
        const struct {
            int x0, o0, o1, x1;
            bool solid, opaque;
            uint32_t color;
        } r{row.x0, row.o0, row.o1, row.x1, row.solid, row.opaque, row.color};
        if (std::max(r.x0, cx0) >= std::min(r.x1, cx1)) continue;
        const uint32_t* left = job.pixels + row.offset;
        const uint32_t* middle = left + (r.o0 - r.x0);
        const uint32_t* right = middle + (r.solid ? 0 : r.o1 - r.o0);
        uint32_t* dst = target.Row(y) + job.x0;
        // Each stretch clipped to the area; k counts from the stretch's start.
        auto part = [&](int from, int to, auto&& fn) {
            const int a = std::max(from, cx0), b = std::min(to, cx1);
            if (a < b) fn(dst + a, b - a, a - from);
        };
        if (job.additive) {
            part(r.x0, r.o0, [&](uint32_t* d, int n, int k) { for (int i = 0; i < n; ++i) BlendAdd(d[i], left[k + i]); });
            part(r.o0, r.o1, [&](uint32_t* d, int n, int k) {
                for (int i = 0; i < n; ++i) BlendAdd(d[i], r.solid ? r.color : middle[k + i]);
            });
            part(r.o1, r.x1, [&](uint32_t* d, int n, int k) { for (int i = 0; i < n; ++i) BlendAdd(d[i], right[k + i]); });
            continue;
        }
        part(r.x0, r.o0, [&](uint32_t* d, int n, int k) { OverRun(d, left + k, n); });
        part(r.o0, r.o1, [&](uint32_t* d, int n, int k) {
            if (r.solid) {
                const uint32_t c = r.color, keep = 255 - (c >> 24);
                if (keep == 0)
                    std::fill(d, d + n, c);
                else if (c != 0)
                    OverRun(d, c, n);
            } else if (r.opaque) {
                std::copy(middle + k, middle + k + n, d);
            } else {
                OverRun(d, middle + k, n);
            }
        });
        part(r.o1, r.x1, [&](uint32_t* d, int n, int k) { OverRun(d, right + k, n); });
    }
}

void Run(Image&, const ShapeJob& job, const IntRect& area, const std::vector<Vector2>& points) { RunShape(job, area, points); }
template <class J>
void Run(Image& target, const J& job, const IntRect& area, const std::vector<Vector2>&) {
    Run(target, job, area);
}

void Execute(Image& target, const Command& c, const IntRect& band, const std::vector<Vector2>& points,
             const StoredJobs& jobs) {
    IntRect area = Intersect(c.area, band);
    if (area.Empty()) return;
    switch (c.job.index()) {
        case 0: RunShape(jobs.shapes[std::get<0>(c.job).index], area, points); break;
        case 1: Run(target, jobs.texts[std::get<1>(c.job).index], area); break;
        case 2: Run(target, jobs.images[std::get<2>(c.job).index], area); break;
        case 3: Run(target, std::get<FillJob>(c.job), area); break;
        case 4: Run(target, std::get<TileJob>(c.job), area); break;
    }
}

// Worker threads the flush spreads bands over; the calling thread works too.
class RasterWorkers {
public:
    static RasterWorkers& Shared() {
        static RasterWorkers workers;
        return workers;
    }
    ~RasterWorkers() { Stop(); }

    // Below zero: the default again, found at the next flush.
    void SetThreads(int count) {
        Stop();
        _wanted = std::max(0, count);
        _configured = count >= 0;
    }
    int Threads() const { return _configured ? _wanted : DefaultThreads(); }

    void Run(int jobs, const std::function<void(int)>& fn) {
        if (!_configured) {
            _configured = true;
            _wanted = DefaultThreads();
        }
        if (_threads.empty() && _wanted > 0 && jobs > 1) Start(_wanted);
        if (_threads.empty() || jobs <= 1) {
            for (int i = 0; i < jobs; ++i) fn(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _fn = &fn;
            _jobs = jobs;
            _next.store(0);
            _busy = static_cast<int>(_threads.size());
            ++_generation;
        }
        _wake.notify_all();
        Drain();
        std::unique_lock<std::mutex> lock(_mutex);
        _done.wait(lock, [this] { return _busy == 0; });
        _fn = nullptr;
    }

private:
    static int DefaultThreads() {
        if (const char* env = std::getenv("CLAWDROP_RENDER_THREADS")) return std::max(0, std::atoi(env));
        unsigned hw = std::thread::hardware_concurrency();
        return hw > 1 ? static_cast<int>(std::min(3u, hw - 1)) : 0;
    }
    void Start(int count) {
        _stop = false;
        for (int i = 0; i < count; ++i) _threads.emplace_back([this] { Loop(); });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        for (auto& t : _threads) t.join();
        _threads.clear();
    }
    void Drain() {
        for (int j = _next.fetch_add(1); j < _jobs; j = _next.fetch_add(1)) (*_fn)(j);
    }
    void Loop() {
        uint64_t seen = 0;
        while (true) {
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [&] { return _stop || _generation != seen; });
                if (_stop) return;
                seen = _generation;
            }
            Drain();
            {
                std::lock_guard<std::mutex> lock(_mutex);
                --_busy;
            }
            _done.notify_one();
        }
    }

    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    const std::function<void(int)>* _fn = nullptr;
    int _jobs = 0;
    std::atomic<int> _next{0};
    int _busy = 0;
    uint64_t _generation = 0;
    bool _stop = false;
    int _wanted = 0;
    bool _configured = false;
};

// Rows per band: a band of a portrait frame stays in the core's cache while every command touching
// it runs.
constexpr int kBandRows = 32;

// The largest pixel box drawn through a tile: items and their details, not panels or backgrounds.
constexpr int64_t kMaxTilePixels = 128 * 128;

// A tile to draw before the bands run, as the shape's own job aimed at the tile.
struct TileFill {
    ShapeJob job;
    ShapeTile* tile;
};

void FillTile(ShapeTile& tile, ShapeJob job, const std::vector<Vector2>& points) {
    job.raster.ox = job.raster.oy = 0;
    if (std::visit([](const auto& sdf) { return DrawnBySpans(sdf); }, job.sdf)) {
        job.raster.tile = &tile;
        RunShape(job, {0, 0, tile.w, tile.h}, points);
        return;
    }
    std::fill(tile.pixels.begin(), tile.pixels.begin() + static_cast<size_t>(tile.w) * tile.h, 0u);
    job.raster.pixels = tile.pixels.data();
    job.raster.stride = tile.w;
    RunShape(job, {0, 0, tile.w, tile.h}, points);
    tile.Pack();
}

}  // namespace

struct SoftwareCanvas::Batch {
    std::vector<Command> commands;
    std::vector<Vector2> points;
    std::vector<TileFill> tiles;
    // The commands touching each band, in order: a band reads only what it draws, most of a
    // frame's commands being small shapes within one or two bands.
    std::vector<std::vector<uint32_t>> bands;
    StoredJobs jobs;
};

// Tiles of the small shapes drawn lately, by everything that decides their pixels: the shape, its
// paint, the linear part of its map and where it falls within a pixel (in sixteenths). Items are a
// few shapes drawn over and over, and a settled pile draws the same ones frame after frame.
struct SoftwareCanvas::ShapeCache {
    static constexpr int kKeyWords = 72;
    static constexpr int kMaxPoints = 16;
    static constexpr size_t kMaxSlots = 4096;
    static constexpr size_t kTableSize = 8192;  // a power of two, twice the slots

    struct Key {
        uint32_t w[kKeyWords];
        int n = 0;
        uint64_t hash = 0;
        void Add(uint32_t v) { w[n++] = v; }
        void Add(float f) { Add(std::bit_cast<uint32_t>(f)); }
        void Finish() {
            uint64_t h = 1469598103934665603ull;
            for (int i = 0; i < n; ++i) h = (h ^ w[i]) * 1099511628211ull;
            hash = h ^ (h >> 29);
        }
        bool operator==(const Key& o) const { return hash == o.hash && n == o.n && std::equal(w, w + n, o.w); }
    };
    struct Slot {
        Key key;
        ShapeTile tile;
        uint64_t lastUse = 0;
        bool live = false;
    };

    size_t budget;
    size_t bytes = 0;
    std::deque<Slot> slots;  // stays put while the batch points at its tiles
    std::vector<int> table = std::vector<int>(kTableSize, -1);
    size_t hand = 0;
    uint64_t epoch = 1;  // one per flush: a tile used in the current batch is not given away
    std::vector<uint64_t> seen = std::vector<uint64_t>(kTableSize, 0);

    explicit ShapeCache(size_t bytes) : budget(bytes) {}

    static size_t Home(uint64_t hash) { return static_cast<size_t>(hash) & (kTableSize - 1); }
    int Find(const Key& k) const {
        for (size_t i = Home(k.hash);; i = (i + 1) & (kTableSize - 1)) {
            const int s = table[i];
            if (s < 0) return -1;
            if (slots[s].key == k) return s;
        }
    }
    void Link(int slot) {
        size_t i = Home(slots[slot].key.hash);
        while (table[i] >= 0) i = (i + 1) & (kTableSize - 1);
        table[i] = slot;
        slots[slot].live = true;
    }
    // Linear probing's deletion: later entries of the cluster move up so none is cut off from its home.
    void Unlink(int slot) {
        Slot& sl = slots[slot];
        if (!sl.live) return;
        sl.live = false;
        size_t i = Home(sl.key.hash);
        while (table[i] != slot) i = (i + 1) & (kTableSize - 1);
        table[i] = -1;
        for (size_t j = (i + 1) & (kTableSize - 1); table[j] >= 0; j = (j + 1) & (kTableSize - 1)) {
            const size_t home = Home(slots[table[j]].key.hash);
            const bool reachable = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (reachable) continue;
            table[i] = table[j];
            table[j] = -1;
            i = j;
        }
    }
    bool Free(const Slot& sl, bool batching) const { return !batching || sl.lastUse != epoch; }
    // The next slot, by the clock, that the batch does not need; -1 when there is none.
    int Victim(bool batching, int keep) {
        for (size_t tries = 0; tries < slots.size(); ++tries) {
            const size_t i = hand;
            hand = (hand + 1) % slots.size();
            if (static_cast<int>(i) != keep && Free(slots[i], batching)) return static_cast<int>(i);
        }
        return -1;
    }
    // A tile for a new key, its memory within the budget; null when there is no room for it.
    ShapeTile* Claim(const Key& key, int w, int h, bool batching) {
        const size_t need = static_cast<size_t>(w) * h * sizeof(uint32_t);
        if (need > budget / 4) return nullptr;
        int slot = -1;
        if (slots.size() < kMaxSlots && bytes + need <= budget) {
            slots.emplace_back();
            slot = static_cast<int>(slots.size()) - 1;
        } else {
            slot = Victim(batching, -1);
            if (slot < 0) return nullptr;
            Unlink(slot);
        }
        Slot& sl = slots[slot];
        bytes -= sl.tile.Bytes();
        sl.tile.Reset(w, h);
        bytes += sl.tile.Bytes();
        for (size_t tries = 0; bytes > budget && tries < slots.size(); ++tries) {
            const int other = Victim(batching, slot);
            if (other < 0) break;
            Slot& o = slots[other];
            Unlink(other);
            bytes -= o.tile.Bytes();
            o.tile = ShapeTile{};
        }
        if (bytes > budget) {
            // What the batch holds leaves no room: this shape is drawn without a tile.
            bytes -= sl.tile.Bytes();
            sl.tile = ShapeTile{};
            return nullptr;
        }
        sl.key = key;
        sl.lastUse = epoch;
        Link(slot);
        return &sl.tile;
    }
    // Whether the key was drawn lately without a tile (remembered by its hash, four to a place, the
    // newest first). With one to a place, two shapes meeting there pushed each other out every
    // frame and neither ever got a tile.
    static constexpr size_t kSeenWays = 4;
    bool SeenBefore(const Key& key) {
        uint64_t* ways = seen.data() + (static_cast<size_t>(key.hash >> 17) & (kTableSize - 1) & ~(kSeenWays - 1));
        for (size_t i = 0; i < kSeenWays; ++i)
            if (ways[i] == key.hash) return true;
        std::copy_backward(ways, ways + kSeenWays - 1, ways + kSeenWays);
        ways[0] = key.hash;
        return false;
    }
    void EndBatch() { ++epoch; }
};

SoftwareCanvas::SoftwareCanvas(Image& target, TextCache* text)
    : _target(&target), _text(text), _shapes(std::make_unique<ShapeCache>(kDefaultShapeCacheBytes)) {
    ResetState();
}

void SoftwareCanvas::SetShapeCacheBytes(size_t bytes) {
    Flush();
    _shapes = std::make_unique<ShapeCache>(bytes);
}

SoftwareCanvas::~SoftwareCanvas() { Flush(); }

void SoftwareCanvas::Retarget(Image& target) {
    Flush();
    _target = &target;
    ResetState();
}

void SoftwareCanvas::SetTextCache(TextCache* text) {
    Flush();
    _text = text;
    if (_text) _ownText.reset();
}

TextCache& SoftwareCanvas::Text() {
    if (_text) return *_text;
    if (!_ownText) _ownText = std::make_unique<TextCache>();
    if (_batch && !_pinned) {
        _pinned = _ownText.get();
        _pinned->Pin();
    }
    return *_ownText;
}

namespace {
// The pool serves the whole process, but a count set during a run is that run's own: the
// application's end brings the default back for the next one.
struct RunWorkerCount : Service {
    explicit RunWorkerCount(Application&) {}
    ~RunWorkerCount() override { RasterWorkers::Shared().SetThreads(SoftwareCanvas::kDefaultWorkerThreads); }
};
}  // namespace

void SoftwareCanvas::SetWorkerThreads(int count) {
    RasterWorkers::Shared().SetThreads(count);
    if (Application* app = Application::CurrentOrNull()) app->GetService<RunWorkerCount>();
}

int SoftwareCanvas::WorkerThreads() { return RasterWorkers::Shared().Threads(); }

void SoftwareCanvas::BeginBatch() {
    if (_batch) return;
    _batch = std::make_unique<Batch>();
    if (_spare) {
        _batch->commands.swap(_spare->commands);
        _batch->points.swap(_spare->points);
        _batch->tiles.swap(_spare->tiles);
        _batch->bands.swap(_spare->bands);
        _batch->jobs.Swap(_spare->jobs);
    }
    const size_t bands = static_cast<size_t>((Height() + kBandRows - 1) / kBandRows);
    if (_batch->bands.size() < bands) _batch->bands.resize(bands);
    _pinned = _text ? _text : _ownText.get();
    if (_pinned) _pinned->Pin();
}

void SoftwareCanvas::Flush() {
    if (!_batch) return;
    std::unique_ptr<Batch> batch = std::move(_batch);
    Image& target = *_target;
    const int width = target.Width(), height = target.Height();
    const int bands = (height + kBandRows - 1) / kBandRows;
    const auto& commands = batch->commands;
    const auto& points = batch->points;
    const auto& tiles = batch->tiles;
    // New tiles first, each on one thread; the bands then blend them.
    if (!tiles.empty())
        RasterWorkers::Shared().Run(static_cast<int>(tiles.size()),
                                    [&](int i) { FillTile(*tiles[i].tile, tiles[i].job, points); });
    const auto& lists = batch->bands;
    RasterWorkers::Shared().Run(std::min(bands, static_cast<int>(lists.size())), [&](int b) {
        IntRect band{0, b * kBandRows, width, std::min(height, (b + 1) * kBandRows)};
        const std::vector<uint32_t>& list = lists[b];
        const size_t n = list.size();
        for (size_t k = 0; k < n; ++k) {
            for (size_t ahead : {size_t(2), size_t(1)}) {
                if (k + ahead >= n) continue;
                const Command& next = commands[list[k + ahead]];
                if (const TileJob* t = std::get_if<TileJob>(&next.job)) FetchAhead(*t, next.area, band, ahead == 1);
            }
            Execute(target, commands[list[k]], band, points, batch->jobs);
        }
    });
    if (_pinned) _pinned->Unpin();
    _pinned = nullptr;
    batch->commands.clear();
    batch->points.clear();
    batch->tiles.clear();
    for (auto& list : batch->bands) list.clear();
    batch->jobs.Clear();
    _shapes->EndBatch();
    _spare = std::move(batch);
}

template <class J>
void SoftwareCanvas::Submit(const IntRect& area, const J& job) {
    if (area.Empty()) return;
    if (!_batch) {
        const IntRect clipped = Intersect(area, FullRect());
        if (!clipped.Empty()) Run(*_target, job, clipped, {});
        return;
    }
    const uint32_t index = static_cast<uint32_t>(_batch->commands.size());
    _batch->commands.push_back({area, _batch->jobs.Keep(job)});
    auto& lists = _batch->bands;
    const int last = std::min(static_cast<int>(lists.size()) - 1, (area.y1 - 1) / kBandRows);
    for (int b = std::max(0, area.y0 / kBandRows); b <= last; ++b) lists[b].push_back(index);
}

void SoftwareCanvas::ResetState() {
    _clip.assign(1, FullRect());
    _opacity.assign(1, 1.f);
    _transform.assign(1, Transform2D::Identity());
}

void SoftwareCanvas::Clear(Color color) {
    IntRect c = _clip.back();
    c.x1 = std::min(c.x1, Width());
    c.y1 = std::min(c.y1, Height());
    if (c.Empty()) return;
    Submit(c, FillJob{Image::Pack(color)});
}

void SoftwareCanvas::PushClip(RectF rect) {
    IntRect cur = _clip.back();
    IntRect r{static_cast<int>(std::floor(rect.x + 0.5f)), static_cast<int>(std::floor(rect.y + 0.5f)),
              static_cast<int>(std::floor(rect.Right() + 0.5f)), static_cast<int>(std::floor(rect.Bottom() + 0.5f))};
    r.x0 = std::max(r.x0, cur.x0);
    r.y0 = std::max(r.y0, cur.y0);
    r.x1 = std::min(r.x1, cur.x1);
    r.y1 = std::min(r.y1, cur.y1);
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    _clip.push_back(r);
}

void SoftwareCanvas::PopClip() {
    if (_clip.size() > 1) _clip.pop_back();
}

RectF SoftwareCanvas::ClipRect() const {
    const IntRect& c = _clip.back();
    return {float(c.x0), float(c.y0), float(c.x1 - c.x0), float(c.y1 - c.y0)};
}

void SoftwareCanvas::PushOpacity(float opacity) { _opacity.push_back(_opacity.back() * Mathf::Clamp01(opacity)); }

void SoftwareCanvas::PopOpacity() {
    if (_opacity.size() > 1) _opacity.pop_back();
}

void SoftwareCanvas::PushTransform(const Transform2D& transform) { _transform.push_back(_transform.back() * transform); }

void SoftwareCanvas::PopTransform() {
    if (_transform.size() > 1) _transform.pop_back();
}

void SoftwareCanvas::DrawShape(const Shape& shape, const Paint& paint) {
    const Transform2D& t = _transform.back();
    float smax, smin;
    LinearScales(t, smax, smin);
    if (smax <= 1e-9f) return;
    float opacity = _opacity.back();
    Color fill = paint.fill;
    fill.a *= opacity;
    Color outline = paint.outline;
    outline.a *= opacity;
    Color fillEnd = paint.fillEnd;
    fillEnd.a *= opacity;
    bool hasOutline = paint.outlineWidth > 0.f && outline.a > 0.f;
    bool hasFill = fill.a > 0.f || (paint.gradient != GradientKind::None && fillEnd.a > 0.f);
    if (!hasOutline && !hasFill) return;

    // Local bounds of the shape.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    auto bound = [&](float x0, float y0, float x1, float y1) {
        minX = x0;
        minY = y0;
        maxX = x1;
        maxY = y1;
    };
    switch (shape.kind) {
        case ShapeKind::Rect:
        case ShapeKind::RoundedRect:
            bound(shape.rect.x, shape.rect.y, shape.rect.Right(), shape.rect.Bottom());
            break;
        case ShapeKind::Circle:
        case ShapeKind::Ellipse: {
            float rx = shape.radius2.x, ry = shape.kind == ShapeKind::Circle ? shape.radius2.x : shape.radius2.y;
            bound(shape.center.x - rx, shape.center.y - ry, shape.center.x + rx, shape.center.y + ry);
            break;
        }
        case ShapeKind::Ring:
        case ShapeKind::Arc: {
            float r = shape.radius2.x + shape.thickness * 0.5f;
            bound(shape.center.x - r, shape.center.y - r, shape.center.x + r, shape.center.y + r);
            break;
        }
        case ShapeKind::Capsule:
        case ShapeKind::Line: {
            float r = shape.kind == ShapeKind::Capsule ? shape.radius2.x : shape.thickness * 0.5f;
            bound(std::min(shape.a.x, shape.b.x) - r, std::min(shape.a.y, shape.b.y) - r,
                  std::max(shape.a.x, shape.b.x) + r, std::max(shape.a.y, shape.b.y) + r);
            break;
        }
        case ShapeKind::Polygon:
        case ShapeKind::Polyline: {
            if (!shape.points || shape.pointCount <= 0) return;
            if (shape.kind == ShapeKind::Polygon && shape.pointCount < 3) return;
            float r = shape.kind == ShapeKind::Polyline ? shape.thickness * 0.5f : 0.f;
            minX = maxX = shape.points[0].x;
            minY = maxY = shape.points[0].y;
            for (int i = 1; i < shape.pointCount; ++i) {
                minX = std::min(minX, shape.points[i].x);
                maxX = std::max(maxX, shape.points[i].x);
                minY = std::min(minY, shape.points[i].y);
                maxY = std::max(maxY, shape.points[i].y);
            }
            minX -= r;
            minY -= r;
            maxX += r;
            maxY += r;
            break;
        }
    }
    if (!(maxX > minX) || !(maxY > minY)) return;

    float pixelsPerUnit = std::sqrt(smax * smin);
    if (pixelsPerUnit <= 1e-9f) pixelsPerUnit = smax;
    float soft = 1.f + std::max(0.f, paint.feather);
    float pad = soft * 0.5f + 1.f;
    auto pixelBox = [&](const Transform2D& m) {
        Vector2 corners[4] = {m.Apply({minX, minY}), m.Apply({maxX, minY}), m.Apply({maxX, maxY}), m.Apply({minX, maxY})};
        float px0 = corners[0].x, px1 = corners[0].x, py0 = corners[0].y, py1 = corners[0].y;
        for (auto& c : corners) {
            px0 = std::min(px0, c.x);
            px1 = std::max(px1, c.x);
            py0 = std::min(py0, c.y);
            py1 = std::max(py1, c.y);
        }
        return IntRect{static_cast<int>(std::max(std::floor(px0 - pad), -1e9f)),
                       static_cast<int>(std::max(std::floor(py0 - pad), -1e9f)),
                       static_cast<int>(std::min(std::ceil(px1 + pad), 1e9f)),
                       static_cast<int>(std::min(std::ceil(py1 + pad), 1e9f))};
    };
    const IntRect box = pixelBox(t);
    const IntRect& clip = _clip.back();
    const IntRect area = Intersect(Intersect(box, clip), FullRect());
    if (area.Empty()) return;

    Raster R;
    R.pixels = _target->Pixels();
    R.stride = _target->Width();
    R.area = area;
    R.inverse = t.Inverse();
    R.pixelsPerUnit = pixelsPerUnit;
    R.lipschitz = smin > 1e-9f ? smax / smin : 4.f;
    R.soft = soft;
    R.outlinePx = hasOutline ? paint.outlineWidth * pixelsPerUnit : 0.f;
    R.fill = Image::Pack(fill);
    R.outline = Image::Pack(outline);
    R.gradient = paint.gradient != GradientKind::None;
    R.vertical = paint.gradient == GradientKind::Vertical;
    R.fillEnd = Image::Pack(fillEnd);
    float g0 = R.vertical ? minY : minX, g1 = R.vertical ? maxY : maxX;
    if (shape.kind == ShapeKind::Rect || shape.kind == ShapeKind::RoundedRect) {
        g0 = R.vertical ? shape.rect.y : shape.rect.x;
        g1 = R.vertical ? shape.rect.Bottom() : shape.rect.Right();
    }
    R.g0 = g0;
    R.gInv = g1 > g0 ? 1.f / (g1 - g0) : 0.f;
    R.additive = paint.blend == BlendMode::Additive;

    // What draws the shape, made only when it is drawn rather than blended from a kept tile.
    auto makeJob = [&]() {
        ShapeSdf sdf;
        switch (shape.kind) {
            case ShapeKind::Rect: {
                const RectF& r = shape.rect;
                sdf = RectSdf{r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f};
                break;
            }
            case ShapeKind::RoundedRect: {
                const RectF& r = shape.rect;
                RoundedRectSdf rr{r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f, {}};
                float limit = std::min(rr.hw, rr.hh);
                for (int i = 0; i < 4; ++i) rr.r[i] = std::clamp(shape.radii[i], 0.f, limit);
                sdf = rr;
                break;
            }
            case ShapeKind::Circle:
                sdf = CircleSdf{shape.center.x, shape.center.y, shape.radius2.x};
                break;
            case ShapeKind::Ellipse: {
                float rx = std::max(shape.radius2.x, 1e-4f), ry = std::max(shape.radius2.y, 1e-4f);
                if (std::fabs(rx - ry) < 1e-6f * rx)
                    sdf = CircleSdf{shape.center.x, shape.center.y, rx};
                else
                    sdf = EllipseSdf::Make(shape.center.x, shape.center.y, rx, ry);
                break;
            }
            case ShapeKind::Capsule:
                sdf = CapsuleSdf{shape.a, shape.b, shape.radius2.x};
                break;
            case ShapeKind::Line:
                sdf = CapsuleSdf{shape.a, shape.b, shape.thickness * 0.5f};
                break;
            case ShapeKind::Ring:
                sdf = RingSdf{shape.center.x, shape.center.y, shape.radius2.x, shape.thickness * 0.5f};
                break;
            case ShapeKind::Arc: {
                float sweep = shape.sweepDegrees, start = shape.startDegrees;
                if (std::fabs(sweep) >= 360.f) {
                    sdf = RingSdf{shape.center.x, shape.center.y, shape.radius2.x, shape.thickness * 0.5f};
                    break;
                }
                if (sweep < 0.f) {
                    start += sweep;
                    sweep = -sweep;
                }
                ArcSdf arc;
                arc.cx = shape.center.x;
                arc.cy = shape.center.y;
                arc.r = shape.radius2.x;
                arc.half = shape.thickness * 0.5f;
                const float from = start * Mathf::Deg2Rad;
                arc.sweep = sweep * Mathf::Deg2Rad;
                arc.u0 = {std::cos(from), std::sin(from)};
                arc.u1 = {std::cos(from + arc.sweep), std::sin(from + arc.sweep)};
                arc.e0 = arc.u0 * arc.r;
                arc.e1 = arc.u1 * arc.r;
                sdf = arc;
                break;
            }
            case ShapeKind::Polygon:
            {
                PolygonSdf poly{shape.points, shape.pointCount, ConvexWinding(shape.points, shape.pointCount)};
                poly.Prepare();
                sdf = poly;
                break;
            }
            case ShapeKind::Polyline:
                sdf = PolylineSdf{shape.points, shape.pointCount, shape.closed, shape.thickness * 0.5f};
                break;
        }
        return ShapeJob{R, sdf, -1};
    };
    const bool pointed = shape.kind == ShapeKind::Polygon || shape.kind == ShapeKind::Polyline;
    auto keepPoints = [&](ShapeJob& j) {
        // The caller's points live only for this call: keep a copy until the flush.
        if (!_batch || !pointed) return;
        j.pointOffset = static_cast<int>(_batch->points.size());
        _batch->points.insert(_batch->points.end(), shape.points, shape.points + shape.pointCount);
    };
    const bool tiled = _shapes && static_cast<int64_t>(box.x1 - box.x0) * (box.y1 - box.y0) <= kMaxTilePixels &&
                       (!pointed || shape.pointCount <= ShapeCache::kMaxPoints) && std::fabs(t.tx) < 1e6f &&
                       std::fabs(t.ty) < 1e6f;
    if (!tiled) {
        ShapeJob job = makeJob();
        keepPoints(job);
        Submit(area, job);
        return;
    }

    // Through a tile: the shape is placed to a sixteenth of a pixel, so one tile serves every whole
    // pixel it lands on.
    const float sx = std::round(t.tx * 16.f) / 16.f, sy = std::round(t.ty * 16.f) / 16.f;
    const float ix = std::floor(sx), iy = std::floor(sy);
    Transform2D within = t;
    within.tx = sx - ix;
    within.ty = sy - iy;
    const IntRect tb = pixelBox(within);
    ShapeCache& cache = *_shapes;
    ShapeCache::Key key;
    // Only the fields the kind is drawn from: a shorter key is quicker to hash and to compare.
    key.Add(static_cast<uint32_t>(shape.kind));
    auto addAll = [&key](std::initializer_list<float> values) {
        for (float v : values) key.Add(v);
    };
    switch (shape.kind) {
        case ShapeKind::Rect: addAll({shape.rect.x, shape.rect.y, shape.rect.w, shape.rect.h}); break;
        case ShapeKind::RoundedRect:
            addAll({shape.rect.x, shape.rect.y, shape.rect.w, shape.rect.h, shape.radii[0], shape.radii[1], shape.radii[2],
                    shape.radii[3]});
            break;
        case ShapeKind::Circle:
        case ShapeKind::Ellipse: addAll({shape.center.x, shape.center.y, shape.radius2.x, shape.radius2.y}); break;
        case ShapeKind::Ring:
        case ShapeKind::Arc:
            addAll({shape.center.x, shape.center.y, shape.radius2.x, shape.thickness, shape.startDegrees, shape.sweepDegrees});
            break;
        case ShapeKind::Capsule:
        case ShapeKind::Line: addAll({shape.a.x, shape.a.y, shape.b.x, shape.b.y, shape.radius2.x, shape.thickness}); break;
        case ShapeKind::Polygon:
        case ShapeKind::Polyline: addAll({shape.thickness}); break;
    }
    key.Add(static_cast<uint32_t>(shape.closed));
    key.Add(static_cast<uint32_t>(pointed ? shape.pointCount : 0));
    if (pointed)
        for (int i = 0; i < shape.pointCount; ++i) {
            key.Add(shape.points[i].x);
            key.Add(shape.points[i].y);
        }
    for (uint32_t v : {R.fill, R.outline, R.fillEnd, static_cast<uint32_t>(paint.gradient), static_cast<uint32_t>(paint.blend)})
        key.Add(v);
    for (float v : {R.outlinePx, R.soft, t.a, t.b, t.c, t.d, within.tx, within.ty}) key.Add(v);
    key.Finish();

    const int w = tb.x1 - tb.x0, h = tb.y1 - tb.y0;
    const int x0 = static_cast<int>(ix) + tb.x0, y0 = static_cast<int>(iy) + tb.y0;
    const IntRect placed = Intersect(Intersect({x0, y0, x0 + w, y0 + h}, clip), FullRect());
    if (placed.Empty()) return;
    const int slot = cache.Find(key);
    if (slot >= 0) {
        cache.slots[slot].lastUse = cache.epoch;
        Submit(placed, TileJob::Of(cache.slots[slot].tile, x0, y0, R.additive));
        return;
    }
    // The shape on its tile's grid, drawn straight onto the target or into a new tile: both give
    // the same pixels, so whether a shape has a tile never shows.
    within.tx -= static_cast<float>(tb.x0);
    within.ty -= static_cast<float>(tb.y0);
    ShapeJob job = makeJob();
    job.raster.inverse = within.Inverse();
    // A tile is made for a shape seen before only: what moves every frame is never seen twice.
    ShapeTile* tile = cache.SeenBefore(key) ? cache.Claim(key, w, h, Batching()) : nullptr;
    if (!tile) {
        job.raster.ox = x0;
        job.raster.oy = y0;
        keepPoints(job);
        Submit(placed, job);
        return;
    }
    if (_batch) {
        keepPoints(job);
        _batch->tiles.push_back({job, tile});
    } else {
        FillTile(*tile, job, {});
    }
    Submit(placed, TileJob::Of(*tile, x0, y0, R.additive));
}

// ---- images ----

void SoftwareCanvas::DrawImage(const Image& image, RectF destination, const ImageDrawOptions& options) {
    if (image.Empty() || destination.Empty()) return;
    RectF src = options.source.Empty() ? RectF{0, 0, float(image.Width()), float(image.Height())} : options.source;
    Color tint = options.tint;
    tint.a *= _opacity.back();
    if (tint.a <= 0.f) return;
    // Draws the unit square of the destination; pixels map back through it into the source.
    Transform2D toPixels = _transform.back() * Transform2D{destination.w, 0, 0, destination.h, destination.x, destination.y};
    IntRect area = Intersect(Intersect(MappedBox(toPixels, 1.f, 1.f), _clip.back()), FullRect());
    ImageJob job;
    job.image = &image;
    job.toUnit = toPixels.Inverse();
    job.src = src;
    job.sx0 = std::max(0.f, src.x);
    job.sy0 = std::max(0.f, src.y);
    job.sx1 = std::min(float(image.Width()), src.Right());
    job.sy1 = std::min(float(image.Height()), src.Bottom());
    if (job.sx1 <= job.sx0 || job.sy1 <= job.sy0) return;
    job.tint = Image::Pack(tint);
    job.plainTint = job.tint == 0xFFFFFFFFu;
    job.nearest = !options.smooth || (_transform.back().IsTranslationOnly() && std::fabs(destination.w - src.w) < 1e-3f &&
                                      std::fabs(destination.h - src.h) < 1e-3f);
    Submit(area, job);
}

// ---- text ----

namespace {

struct LaidLine {
    std::string text;
    int width;
};

void SplitLines(TextCache& cache, const std::string& utf8, bool bold, int px, float wrapPx, std::vector<LaidLine>& out) {
    size_t start = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        std::string line = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapPx > 0.f && cache.LineWidth(bold, px, line) > wrapPx) {
            std::string current;
            size_t pos = 0;
            while (pos <= line.size()) {
                size_t sp = line.find(' ', pos);
                std::string word = line.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                std::string candidate = current.empty() ? word : current + " " + word;
                if (!current.empty() && cache.LineWidth(bold, px, candidate) > wrapPx) {
                    out.push_back({current, cache.LineWidth(bold, px, current)});
                    current = word;
                } else {
                    current = candidate;
                }
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            out.push_back({current, cache.LineWidth(bold, px, current)});
        } else {
            out.push_back({line, cache.LineWidth(bold, px, line)});
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

}  // namespace

FontMetrics SoftwareCanvas::GetFontMetrics(float size, bool bold) {
    TextCache& cache = Text();
    float scale = _transform.back().ScaleFactor();
    if (scale <= 1e-9f) return {};
    int px = std::max(1, int(std::lround(size * scale)));
    FontMetrics m = cache.Metrics(bold, px);
    // Back to the caller's coordinates, corrected for the rounding of the pixel size.
    float k = size / float(px);
    return {m.ascent * k, m.descent * k, m.lineHeight * k};
}

Vector2 SoftwareCanvas::MeasureText(const std::string& utf8, const TextStyle& style) {
    TextCache& cache = Text();
    float scale = _transform.back().ScaleFactor();
    if (utf8.empty() || scale <= 1e-9f) return {};
    int px = std::max(1, int(std::lround(style.size * scale)));
    std::vector<LaidLine> lines;
    SplitLines(cache, utf8, style.bold, px, style.wrapWidth * scale, lines);
    FontMetrics m = cache.Metrics(style.bold, px);
    int widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    float height = m.ascent + m.descent + (lines.size() - 1) * m.lineHeight * style.lineSpacing;
    float k = style.size / float(px);
    return {widest * k, height * k};
}

void SoftwareCanvas::DrawText(const std::string& utf8, Vector2 position, const TextStyle& style) {
    if (utf8.empty()) return;
    TextCache& cache = Text();
    const Transform2D& t = _transform.back();
    float scale = t.ScaleFactor();
    if (scale <= 1e-9f) return;
    // The fill's alpha fades the whole text, outline included.
    float fade = _opacity.back() * Mathf::Clamp01(style.color.a);
    uint32_t opacity = static_cast<uint32_t>(fade * 255.f + 0.5f);
    if (opacity == 0) return;
    Color outlineColor = style.outlineColor;
    int px = std::max(1, int(std::lround(style.size * scale)));
    int outlinePx = outlineColor.a > 0.f ? int(std::lround(style.outlineWidth * scale)) : 0;

    std::vector<LaidLine> lines;
    SplitLines(cache, utf8, style.bold, px, style.wrapWidth * scale, lines);
    FontMetrics m = cache.Metrics(style.bold, px);
    float step = m.lineHeight * style.lineSpacing;
    float blockHeight = m.ascent + m.descent + (lines.size() - 1) * step;
    float top = 0.f;
    switch (style.baseline) {
        case TextBaseline::Top: top = 0.f; break;
        case TextBaseline::Middle: top = -blockHeight * 0.5f; break;
        case TextBaseline::Baseline: top = -m.ascent; break;
        case TextBaseline::Bottom: top = -blockHeight; break;
    }
    Vector2 anchor = t.Apply(position);
    // Text keeps its reading direction under mirroring maps; only the rotation is taken.
    float angle = std::atan2(t.b, t.a);
    bool upright = std::fabs(angle) < 1e-3f;
    Transform2D frame = Transform2D::Translation(anchor) * Transform2D::Rotation(angle * Mathf::Rad2Deg);
    CoverageJob job{};
    job.fillColor = Image::Pack(style.color.WithAlpha(1.f));
    job.outlineColor = Image::Pack(outlineColor);
    job.opacity = opacity;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LaidLine& line = lines[i];
        if (line.text.empty()) continue;
        const TextBitmap* bmp = cache.Line(style.bold, px, outlinePx, line.text);
        if (!bmp) continue;
        float lx = 0.f;
        if (style.align == TextAlign::Center) lx = -bmp->width * 0.5f;
        if (style.align == TextAlign::Right) lx = -float(bmp->width);
        float ly = top + i * step;
        job.fill = bmp->coverage.empty() ? nullptr : bmp->coverage.data();
        job.w = bmp->width;
        job.h = bmp->height;
        const bool outlined = bmp->outline > 0 && !bmp->outlineCoverage.empty();
        job.outline = outlined ? bmp->outlineCoverage.data() : nullptr;
        job.ow = outlined ? bmp->outlineWidth : 0;
        job.oh = outlined ? bmp->outlineHeight : 0;
        job.o = outlined ? bmp->outline : 0;
        IntRect box;
        if (upright) {
            job.mapped = false;
            job.x0 = int(std::lround(anchor.x + lx));
            job.y0 = int(std::lround(anchor.y + ly));
            box = {job.x0 - job.o, job.y0 - job.o, job.x0 + std::max(job.w, job.ow - job.o),
                   job.y0 + std::max(job.h, job.oh - job.o)};
        } else {
            job.mapped = true;
            Transform2D map = frame * Transform2D::Translation({lx, ly});
            job.inverse = map.Inverse();
            box = MappedBox(map * Transform2D::Translation({-float(job.o), -float(job.o)}),
                            float(std::max(job.w + 2 * job.o, job.ow)), float(std::max(job.h + 2 * job.o, job.oh)));
            box.x0 -= 1;
            box.y0 -= 1;
            box.x1 += 1;
            box.y1 += 1;
        }
        Submit(Intersect(Intersect(box, _clip.back()), FullRect()), job);
    }
}

}  // namespace Engine
