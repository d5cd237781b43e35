#pragma once
#include <vector>

#include "core/Math.h"
#include "render/Canvas.h"

namespace Engine::UI {

enum class LineCap : uint8_t { Butt, Round };
enum class ArcDirection : uint8_t { Clockwise, CounterClockwise };

// The vector painter a custom element draws itself with, in its local coordinates (y down).
// It records paths; the renderer replays them through the canvas, so headless runs keep the same
// record (tests read it) without pixels. Angles are degrees from +x, clockwise on screen.
class Painter2D {
public:
    Engine::Color strokeColor = Engine::Color::Black();
    Engine::Color fillColor = Engine::Color::White();
    float lineWidth = 1.f;
    LineCap lineCap = LineCap::Butt;

    void BeginPath();
    void MoveTo(Vector2 p);
    void LineTo(Vector2 p);
    void Arc(Vector2 center, float radius, float startDegrees, float endDegrees,
             ArcDirection direction = ArcDirection::Clockwise);
    void ClosePath();
    void Stroke();
    void Fill();

    // What the path was built from, kept for inspection.
    struct ArcRecord {
        Vector2 center;
        float radius;
        float startDegrees;
        float sweepDegrees;  // signed: positive is clockwise
    };
    struct SubPath {
        std::vector<Vector2> points;  // flattened
        bool closed = false;
    };
    struct Command {
        enum class Kind : uint8_t { Stroke, Fill } kind;
        std::vector<SubPath> paths;
        std::vector<ArcRecord> arcs;
        Engine::Color color;
        float lineWidth;
        LineCap cap;
    };
    const std::vector<Command>& Commands() const { return _commands; }
    void Reset();

    // Replays the record onto a canvas whose transform maps the element's local space.
    void Replay(Canvas& canvas) const;

private:
    std::vector<SubPath> _paths;
    std::vector<ArcRecord> _arcs;
    std::vector<Command> _commands;
};

}  // namespace Engine::UI
