/*
 * Records path calls as flattened subpaths, then turns them into draw calls on a canvas later.
 * MoveTo, LineTo and Arc build up the current path; Stroke and Fill copy that path, with the
 * colour and line settings of the moment, into the command list. The path survives both calls, so
 * the same shape can be filled and then stroked, and BeginPath is what starts a fresh one. Replay
 * walks the commands in recorded order, which decides what ends up on top.
 */
#include "ui/Painter2D.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

void Painter2D::BeginPath() {
    _paths.clear();
    _arcs.clear();
}

void Painter2D::MoveTo(Vector2 p) { _paths.push_back(SubPath{{p}, false}); }

void Painter2D::LineTo(Vector2 p) {
    // With no open subpath the first LineTo only sets a starting point. After ClosePath the new
    // subpath starts at p, not at the closed shape's first point.
    if (_paths.empty() || _paths.back().closed) _paths.push_back(SubPath{{}, false});
    _paths.back().points.push_back(p);
}

void Painter2D::Arc(Vector2 center, float radius, float startDegrees, float endDegrees, ArcDirection direction) {
    // The sweep is normalised to the requested direction, at most one turn. From 270 to 90
    // clockwise, -180 becomes 180; from 0 to 90 counter-clockwise, 90 becomes -270. Equal angles
    // give a sweep of 0, not a full circle.
    float sweep = endDegrees - startDegrees;
    if (direction == ArcDirection::Clockwise) {
        while (sweep < 0.f) sweep += 360.f;
        sweep = std::min(sweep, 360.f);
    } else {
        while (sweep > 0.f) sweep -= 360.f;
        sweep = std::max(sweep, -360.f);
    }
    _arcs.push_back({center, radius, startDegrees, sweep});
    // One segment per 5 degrees, so a quarter turn takes 18 and a tiny arc still takes 2.
    const int segments = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 360.f * 72.f)));
    for (int i = 0; i <= segments; ++i) {
        float a = (startDegrees + sweep * static_cast<float>(i) / static_cast<float>(segments)) * Mathf::Deg2Rad;
        Vector2 p{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        // An open subpath is joined to the arc's start by a straight line, so MoveTo(center), Arc
        // and ClosePath make a pie slice.
        if (i == 0 && (_paths.empty() || _paths.back().closed)) MoveTo(p);
        else LineTo(p);
    }
}

void Painter2D::ClosePath() {
    if (!_paths.empty()) _paths.back().closed = true;
}

void Painter2D::Stroke() {
    _commands.push_back(Command{Command::Kind::Stroke, _paths, _arcs, strokeColor, lineWidth, lineCap});
}

void Painter2D::Fill() {
    _commands.push_back(Command{Command::Kind::Fill, _paths, _arcs, fillColor, lineWidth, lineCap});
}

void Painter2D::Reset() {
    _paths.clear();
    _arcs.clear();
    _commands.clear();
    strokeColor = Engine::Color::Black();
    fillColor = Engine::Color::White();
    lineWidth = 1.f;
    lineCap = LineCap::Butt;
}

namespace {

// A butt-capped stroke as one polygon: the left offset forwards, then the right offset backwards.
std::vector<Vector2> StrokeOutline(const std::vector<Vector2>& pts, float halfWidth, bool closed) {
    std::vector<Vector2> left, right;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        // The end of an open path stands in as its own neighbour, which gives a zero direction;
        // the checks below then borrow the direction of the other side.
        Vector2 prev = i > 0 ? pts[i - 1] : (closed ? pts[n - 1] : pts[i]);
        Vector2 next = i + 1 < n ? pts[i + 1] : (closed ? pts[0] : pts[i]);
        Vector2 dirIn = (pts[i] - prev).Normalized();
        Vector2 dirOut = (next - pts[i]).Normalized();
        if (dirIn.SqrMagnitude() == 0.f) dirIn = dirOut;
        if (dirOut.SqrMagnitude() == 0.f) dirOut = dirIn;
        Vector2 tangent = (dirIn + dirOut).Normalized();
        // The directions cancel out where the path doubles straight back, so the outgoing one is
        // used.
        if (tangent.SqrMagnitude() == 0.f) tangent = dirOut;
        Vector2 normal{-tangent.y, tangent.x};
        // Mitre length, limited so sharp corners do not spike.
        float cosHalf = Vector2::Dot(normal, Vector2{-dirOut.y, dirOut.x});
        // A right-angle turn has a cosine of about 0.707 and widens the offset to 1.41 half
        // widths; the floor of 0.25 caps it at 4.
        float scale = halfWidth / std::max(cosHalf, 0.25f);
        left.push_back(pts[i] + normal * scale);
        right.push_back(pts[i] - normal * scale);
    }
    // Repeating the first pair brings both offsets back to their start, so the outline covers the
    // closing segment too.
    if (closed && n > 0) {
        left.push_back(left.front());
        right.push_back(right.front());
    }
    std::vector<Vector2> outline = left;
    outline.insert(outline.end(), right.rbegin(), right.rend());
    return outline;
}

}  // namespace

void Painter2D::Replay(Canvas& canvas) const {
    for (const Command& c : _commands) {
        for (const SubPath& sp : c.paths) {
            if (sp.points.size() < 2) continue;
            if (c.kind == Command::Kind::Fill) {
                canvas.DrawShape(Shape::Polygon(sp.points), Paint::Fill(c.color));
                continue;
            }
            if (c.lineWidth <= 0.f) continue;
            if (c.cap == LineCap::Round) {
                canvas.DrawShape(Shape::Polyline(sp.points, c.lineWidth, sp.closed), Paint::Fill(c.color));
            } else {
                std::vector<Vector2> outline = StrokeOutline(sp.points, c.lineWidth * 0.5f, sp.closed);
                canvas.DrawShape(Shape::Polygon(outline), Paint::Fill(c.color));
            }
        }
    }
}

}  // namespace Engine::UI
