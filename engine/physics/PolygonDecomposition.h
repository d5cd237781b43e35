#pragma once
#include <cstddef>
#include <vector>

#include "core/Math.h"

namespace Engine {

// Splits a simple polygon (either winding, convex or not) into convex counter-clockwise pieces of
// at most maxPoints points each. Degenerate input gives no pieces.
std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& points, size_t maxPoints = 8);

// Signed area, positive for counter-clockwise points.
float PolygonArea(const std::vector<Vector2>& points);

}  // namespace Engine
