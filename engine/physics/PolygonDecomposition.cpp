/*
 * Cuts an outline into convex counter-clockwise pieces of limited size. DecomposePolygon cleans
 * the points, settles the winding and returns a small convex outline unchanged; otherwise
 * Triangulate cuts it into triangles and TryMerge joins pieces while they stay convex and within
 * maxPoints. The winding must come first, because every later test reads a positive cross product
 * as a left turn.
 */
#include "physics/PolygonDecomposition.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// One tolerance for cross products, areas and squared distances; as the last it means points
// closer than about 0.0003 units are one.
constexpr float kEpsilon = 1e-7f;

// Twice the signed area of the triangle, positive when b lies left of o->a: (0,0), (1,0), (0,1)
// gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so an ear that touches
// another vertex is refused.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= -kEpsilon && Cross(b, c, p) >= -kEpsilon && Cross(c, a, p) >= -kEpsilon;
}

bool IsConvex(const std::vector<Vector2>& poly) {
    const size_t n = poly.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i)
        if (Cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) < -kEpsilon) return false;
    return true;
}

// Ear clipping; the polygon is counter-clockwise without repeated points.
std::vector<std::vector<Vector2>> Triangulate(const std::vector<Vector2>& poly) {
    std::vector<std::vector<Vector2>> out;
    // Indices rather than points, so the ear's own corners can be skipped by identity below.
    std::vector<size_t> ring(poly.size());
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = i;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            Vector2 a = poly[ring[(i + n - 1) % n]], b = poly[ring[i]], c = poly[ring[(i + 1) % n]];
            // A reflex or flat corner is no ear.
            if (Cross(a, b, c) <= kEpsilon) continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                size_t k = ring[j];
                if (k == ring[(i + n - 1) % n] || k == ring[i] || k == ring[(i + 1) % n]) continue;
                if (InTriangle(poly[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            // Dropping the tip b makes a-c a side of the ring. Each round removes one index, here
            // or below, so the loop ends.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // Only self-touching or collinear leftovers get here: drop one point and go on.
        if (!clipped) ring.erase(ring.begin());
    }
    if (ring.size() == 3 && Cross(poly[ring[0]], poly[ring[1]], poly[ring[2]]) > kEpsilon)
        out.push_back({poly[ring[0]], poly[ring[1]], poly[ring[2]]});
    return out;
}

// Joins two counter-clockwise pieces that share the edge a-b (a->b in p, b->a in q).
bool TryMerge(const std::vector<Vector2>& p, const std::vector<Vector2>& q, size_t maxPoints,
              std::vector<Vector2>& merged) {
    // The two shared points count once: two triangles make a quad, 3 + 3 - 2 = 4.
    if (p.size() + q.size() - 2 > maxPoints) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        Vector2 a = p[i], b = p[(i + 1) % p.size()];
        for (size_t j = 0; j < q.size(); ++j) {
            if (!(q[j] == b && q[(j + 1) % q.size()] == a)) continue;
            merged.clear();
            // p from b round to a, then q strictly between a and b.
            for (size_t k = 0; k < p.size(); ++k) merged.push_back(p[(i + 1 + k) % p.size()]);
            // q[j] and q[j + 1] are b and a, already taken from p, so q starts at offset 2.
            for (size_t k = 2; k < q.size(); ++k) merged.push_back(q[(j + k) % q.size()]);
            return IsConvex(merged);
        }
    }
    return false;
}

}  // namespace

float PolygonArea(const std::vector<Vector2>& points) {
    float area = 0.f;
    for (size_t i = 0; i < points.size(); ++i) {
        Vector2 a = points[i], b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& input, size_t maxPoints) {
    std::vector<Vector2> poly;
    for (Vector2 p : input)
        if (poly.empty() || (p - poly.back()).SqrMagnitude() > kEpsilon) poly.push_back(p);
    while (poly.size() > 1 && (poly.front() - poly.back()).SqrMagnitude() <= kEpsilon) poly.pop_back();
    if (poly.size() < 3 || std::fabs(PolygonArea(poly)) <= kEpsilon) return {};
    // Reversing keeps the outline and only flips the sign of its area.
    if (PolygonArea(poly) < 0.f) std::reverse(poly.begin(), poly.end());
    if (IsConvex(poly) && poly.size() <= maxPoints) return {poly};

    std::vector<std::vector<Vector2>> pieces = Triangulate(poly);
    std::vector<Vector2> merged;
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < pieces.size() && !again; ++i)
            for (size_t j = i + 1; j < pieces.size() && !again; ++j)
                if (TryMerge(pieces[i], pieces[j], maxPoints, merged)) {
                    pieces[i] = merged;
                    // j is above i, so piece i keeps its place. The search then starts over, since
                    // the grown piece may fit others; each merge leaves one piece fewer, so it
                    // ends.
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                    again = true;
                }
    }
    return pieces;
}

}  // namespace Engine
