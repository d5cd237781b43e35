/*
 * Compares SoftwareCanvas output with colours worked out by hand, with supersampled references
 * computed from the geometry, or with another drawing of the same scene. Reference shapes are
 * defined in their own coordinates: a transform places them on the canvas, and its inverse takes
 * sample points back to them. The batching and tile tests compare whole frames for exact equality,
 * because threads and kept tiles may change the speed but not a pixel. The worker thread count is
 * shared by all canvases, so tests that set it put the default back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/SoftwareCanvas.h"
#include "render/TextCache.h"
#include "RenderFixture.h"

using namespace Engine;
using RenderTest::ExpectColorNear;

namespace {
const Color kRed = Color::FromHex("#FF4D4D");
const Color kDark = Color::FromHex("#1E2A3A");

// Counts the pixels of an area that satisfy a predicate. The edges are cut to whole numbers and
// the right and bottom ones are left out, so touching areas share no pixel.
int CountPixels(const Image& img, RectF area, bool (*pred)(Color)) {
    int n = 0;
    for (int y = int(area.y); y < int(area.Bottom()); ++y)
        for (int x = int(area.x); x < int(area.Right()); ++x)
            if (pred(img.GetPixel(x, y))) ++n;
    return n;
}
}  // namespace

TEST(Canvas, ShapesCoverTheirInsideAndNothingOutside) {
    struct Case {
        const char* name;
        Shape shape;
        // The inside pixel must have the full fill colour and the outside pixel exactly zero
        // alpha, so both are chosen clear of the antialiased edge.
        Vector2 inside, outside;
    };
    std::vector<Vector2> tri{{10, 90}, {50, 10}, {90, 90}};
    // For the rounded corner, pixel (22, 22) is inside the rectangle but about 25 from the
    // corner's centre at (40, 40), beyond its radius of 20. The arc from 0 through 180 degrees
    // covers (50, 80) and not (50, 20), so angles run from +x towards +y, downwards in the image.
    const Case cases[] = {
        {"rect", Shape::Rect({20, 20, 60, 40}), {50, 40}, {50, 70}},
        {"rounded corner", Shape::RoundedRect({20, 20, 60, 60}, 20), {50, 50}, {22, 22}},
        {"one rounded corner", Shape::RoundedRect({20, 20, 60, 60}, 20, 0, 0, 0), {78, 22}, {22, 22}},
        {"circle", Shape::Circle({50, 50}, 30), {50, 50}, {76, 76}},
        {"ellipse", Shape::Ellipse({50, 50}, {40, 10}), {85, 50}, {50, 65}},
        {"capsule", Shape::Capsule({20, 50}, {80, 50}, 10), {85, 50}, {50, 65}},
        {"triangle", Shape::Polygon(tri), {50, 70}, {15, 20}},
        {"ring hole", Shape::Ring({50, 50}, 30, 8), {80, 50}, {50, 50}},
        {"arc gap", Shape::Arc({50, 50}, 30, 8, 0, 180), {50, 80}, {50, 20}},
        {"line", Shape::Line({10, 10}, {90, 90}, 6), {50, 50}, {50, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(100, 100);
        SoftwareCanvas canvas(img);
        canvas.DrawShape(c.shape, Paint::Fill(kRed));
        ExpectColorNear(img.GetPixel(int(c.inside.x), int(c.inside.y)), kRed);
        EXPECT_EQ(img.GetPixel(int(c.outside.x), int(c.outside.y)).a, 0.f);
    }
}

// Coverage against a supersampled reference of the same geometry, for shapes turned off the axes.
TEST(Canvas, CoverageMatchesASupersampledReference) {
    std::vector<Vector2> tri{{-30, -20}, {30, -20}, {0, 25}};
    std::vector<Vector2> star;
    for (int i = 0; i < 10; ++i) {
        float a = i * Mathf::PI / 5.f;
        float r = (i & 1) ? 12.f : 30.f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Even-odd test: each edge crossed by a ray running right from the point flips the answer. An
    // edge counts only when exactly one of its ends is above y, so a corner shared by two edges is
    // not counted twice and a horizontal edge never reaches the division.
    auto inPolygon = [](const std::vector<Vector2>& p, float x, float y) {
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > y) != (p[j].y > y) && x < p[j].x + (y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y))
                in = !in;
        return in;
    };
    // Distance from a point to a segment. The projection onto the segment is clamped to 0..1, so
    // past an end the distance is to that end: for (30, 5) and the segment from -25 to 25 on the x
    // axis, h is 1.1, cut to 1, and the distance is about 7.07. The ends must differ, or the
    // division is by zero.
    auto segDist = [](float x, float y, Vector2 a, Vector2 b) {
        Vector2 ab = b - a, ap = Vector2{x, y} - a;
        float h = std::clamp(Vector2::Dot(ap, ab) / Vector2::Dot(ab, ab), 0.f, 1.f);
        return (ap - ab * h).Magnitude();
    };
    struct Case {
        const char* name;
        Shape shape;
        std::function<bool(float, float)> inside;
    };
    const Case cases[] = {
        {"rounded rect", Shape::RoundedRect({-35, -20, 70, 40}, 12, 4, 12, 4),
         [](float x, float y) {
             // The top left and bottom right corners, where x and y have the same sign, have
             // radius 12 and the other two radius 4.
             float r = (x < 0) == (y < 0) ? 12.f : 4.f;
             // The offset is measured from the centre of the nearest corner's arc; if either part
             // is not positive, the plain rectangle decides. Point (33, 18) gives (10, 10), and
             // 200 is more than 144, so it is outside although the rectangle contains it.
             float qx = std::fabs(x) - 35 + r, qy = std::fabs(y) - 20 + r;
             return qx <= 0 || qy <= 0 ? (std::fabs(x) <= 35 && std::fabs(y) <= 20) : qx * qx + qy * qy <= r * r;
         }},
        {"ellipse", Shape::Ellipse({0, 0}, {38, 14}), [](float x, float y) { return x * x / (38.f * 38.f) + y * y / (14.f * 14.f) <= 1.f; }},
        {"capsule", Shape::Capsule({-25, 0}, {25, 0}, 12), [&](float x, float y) { return segDist(x, y, {-25, 0}, {25, 0}) <= 12.f; }},
        {"triangle", Shape::Polygon(tri), [&](float x, float y) { return inPolygon(tri, x, y); }},
        {"star", Shape::Polygon(star), [&](float x, float y) { return inPolygon(star, x, y); }},
        {"arc", Shape::Arc({0, 0}, 25, 8, 30, 200),
         [&](float x, float y) {
             float a = std::atan2(y, x) * Mathf::Rad2Deg;
             // atan2 returns -180 to 180, while the arc runs from 30 to 230, so negative angles
             // are moved up a full turn.
             if (a < 0) a += 360.f;
             float r = std::sqrt(x * x + y * y);
             bool onArc = a >= 30.f && a <= 230.f && std::fabs(r - 25.f) <= 4.f;
             Vector2 e0{25 * std::cos(30 * Mathf::Deg2Rad), 25 * std::sin(30 * Mathf::Deg2Rad)};
             Vector2 e1{25 * std::cos(230 * Mathf::Deg2Rad), 25 * std::sin(230 * Mathf::Deg2Rad)};
             // The discs of radius 4 around the two end points give the arc its round ends.
             return onArc || (Vector2{x, y} - e0).Magnitude() <= 4.f || (Vector2{x, y} - e1).Magnitude() <= 4.f;
         }},
    };
    // The turn of 27 degrees puts straight edges at a slant to the pixel grid, so they produce
    // partly covered pixels all along.
    const Transform2D place = Transform2D::TRS({50, 50}, 27.f, {1, 1});
    const Transform2D back = place.Inverse();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(100, 100);
        SoftwareCanvas canvas(img);
        {
            ScopedTransform t(canvas, place);
            canvas.DrawShape(c.shape, Paint::Fill(Color::White()));
        }
        float worst = 0.f;
        int off = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 8; ++sy)
                    for (int sx = 0; sx < 8; ++sx) {
                        // Samples sit at the centres of an 8 by 8 grid inside the pixel and are
                        // taken back into the shape's coordinates, where the inside tests are
                        // written.
                        Vector2 l = back.Apply({x + (sx + 0.5f) / 8.f, y + (sy + 0.5f) / 8.f});
                        hits += c.inside(l.x, l.y) ? 1 : 0;
                    }
                // White on a clear image leaves the coverage in alpha, so 32 hits out of 64 should
                // read 0.5.
                float error = std::fabs(img.GetPixel(x, y).a - hits / 64.f);
                worst = std::max(worst, error);
                // Two limits work together: the worst error catches one badly wrong pixel, and
                // this count catches many moderate ones.
                off += error > 0.2f ? 1 : 0;
            }
        // A distance ramp differs from box sampling only at sharp corners; a pixel left out or
        // filled by mistake is off by a half or more.
        EXPECT_LT(worst, 0.45f);
        EXPECT_LE(off, 12);
    }
}

// Fill and outline coverage against a supersampled reference, for the shapes whose rows are split
// into edge pixels, solid fill and solid outline from their geometry: a run given the wrong part
// is off by a whole channel.
TEST(Canvas, OutlinedShapesMatchASupersampledReference) {
    auto segDist = [](Vector2 p, Vector2 a, Vector2 b) {
        Vector2 ab = b - a, ap = p - a;
        float h = std::clamp(Vector2::Dot(ap, ab) / Vector2::Dot(ab, ab), 0.f, 1.f);
        return (ap - ab * h).Magnitude();
    };
    // Distance to the nearest segment of a path. A closed path also has the segment from the last
    // point back to the first; leaving it out would open a gap in the reference.
    auto pathDist = [&](const std::vector<Vector2>& p, bool closed, Vector2 q) {
        float best = 1e30f;
        for (size_t i = 0; i + 1 < p.size(); ++i) best = std::min(best, segDist(q, p[i], p[i + 1]));
        if (closed) best = std::min(best, segDist(q, p.back(), p.front()));
        return best;
    };
    auto inPolygon = [](const std::vector<Vector2>& p, Vector2 q) {
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < p[j].x + (q.y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y))
                in = !in;
        return in;
    };
    // Builds a signed distance function for an arc with round ends. The inner lambda captures by
    // value because it outlives these parameters. The sweep must not be negative.
    auto arcDist = [](float r, float half, float start, float sweep) {
        return [=](Vector2 q) {
            float a = std::atan2(q.y, q.x) * Mathf::Rad2Deg - start;
            // Brings the angle, measured from the start, into 0..360, so arcs that start below
            // zero work. With start -90, a point at -60 gives 30 and lies within a sweep of 70,
            // while one at 10 gives 100 and does not.
            a -= std::floor(a / 360.f) * 360.f;
            if (a <= sweep) return std::fabs(q.Magnitude() - r) - half;
            // Past the sweep the nearest part of the centre line is one of its two ends, which
            // makes the ends round.
            Vector2 e0{r * std::cos(start * Mathf::Deg2Rad), r * std::sin(start * Mathf::Deg2Rad)};
            Vector2 e1{r * std::cos((start + sweep) * Mathf::Deg2Rad), r * std::sin((start + sweep) * Mathf::Deg2Rad)};
            return std::min((q - e0).Magnitude(), (q - e1).Magnitude()) - half;
        };
    };
    std::vector<Vector2> star;
    for (int i = 0; i < 10; ++i) {
        float a = i * Mathf::PI / 5.f;
        float r = (i & 1) ? 16.f : 38.f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const std::vector<Vector2> zigzag{{-36, 20}, {-18, -22}, {0, 18}, {18, -22}, {36, 20}};
    const std::vector<Vector2> loop{{-30, -25}, {30, -25}, {0, 28}};
    struct Case {
        const char* name;
        Shape shape;
        float outline;
        std::function<float(Vector2)> distance;  // negative inside
    };
    // The short arc starts at -20 and sweeps by -70, so it covers -90 to -20; its reference names
    // the same span as start -90 with a positive sweep of 70. Widths are full widths, so a
    // polyline of 14 is compared at a distance of 7.
    const Case cases[] = {
        {"ring", Shape::Ring({0, 0}, 26, 16), 5.f, [](Vector2 q) { return std::fabs(q.Magnitude() - 26.f) - 8.f; }},
        {"long arc", Shape::Arc({0, 0}, 28, 14, 30, 200), 5.f, arcDist(28, 7, 30, 200)},
        {"short arc", Shape::Arc({0, 0}, 28, 14, -20, -70), 5.f, arcDist(28, 7, -90, 70)},
        {"star", Shape::Polygon(star), 6.f,
         [&](Vector2 q) { return inPolygon(star, q) ? -pathDist(star, true, q) : pathDist(star, true, q); }},
        {"polyline", Shape::Polyline(zigzag, 14), 5.f, [&](Vector2 q) { return pathDist(zigzag, false, q) - 7.f; }},
        {"closed polyline", Shape::Polyline(loop, 12, true), 3.5f, [&](Vector2 q) { return pathDist(loop, true, q) - 6.f; }},
        {"capsule", Shape::Capsule({-25, 0}, {25, 0}, 16), 6.f, [&](Vector2 q) { return segDist(q, {-25, 0}, {25, 0}) - 16.f; }},
    };
    // Twice the size, so each outline is wide enough to have pixels of its colour alone.
    const Transform2D place = Transform2D::TRS({100, 100}, 27.f, {2, 2});
    const Transform2D back = place.Inverse();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(200, 200);
        SoftwareCanvas canvas(img);
        {
            ScopedTransform t(canvas, place);
            canvas.DrawShape(c.shape, Paint::Outlined(Color::White(), Color::Black(), c.outline));
        }
        float worst = 0.f;
        int off = 0, fillPixels = 0, outlinePixels = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                int shape = 0, fill = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        float d = c.distance(back.Apply({x + (sx + 0.5f) / 4.f, y + (sy + 0.5f) / 4.f}));
                        shape += d <= 0.f ? 1 : 0;
                        // The outline lies inside the shape, so the fill is what remains at least
                        // the outline's width from the edge. The samples counted in shape include
                        // those of the fill.
                        fill += d <= -c.outline ? 1 : 0;
                    }
                // GetPixel gives the colour without alpha multiplied in, hence the product below.
                // With 16 samples in the shape and 10 in the fill, alpha should be 1 and red
                // 0.625.
                Color px = img.GetPixel(x, y);
                // White fill over a black outline: red (premultiplied) is the fill's share.
                float error = std::max(std::fabs(px.a - shape / 16.f), std::fabs(px.r * px.a - fill / 16.f));
                worst = std::max(worst, error);
                off += error > 0.2f ? 1 : 0;
                fillPixels += fill == 16 ? 1 : 0;
                outlinePixels += shape == 16 && fill == 0 ? 1 : 0;
            }
        // Makes sure each case has pixels of pure fill and of pure outline, so the comparison
        // covers both parts and not just the edges.
        EXPECT_GT(fillPixels, 80);
        EXPECT_GT(outlinePixels, 400);
        EXPECT_LT(worst, 0.45f);
        EXPECT_LE(off, 12);
    }
}

TEST(Canvas, EdgesAreAntiAliasedAndOutlinesStayInside) {
    Image img(100, 100);
    SoftwareCanvas canvas(img);
    canvas.DrawShape(Shape::Circle({50.f, 50.f}, 30.3f), Paint::Outlined(kRed, kDark, 4.f));
    // The rim pixel straddles the edge: partly covered.
    float rim = img.GetPixel(80, 50).a;
    EXPECT_GT(rim, 0.05f);
    EXPECT_LT(rim, 0.95f);
    ExpectColorNear(img.GetPixel(78, 50), kDark);  // within the 4 px band
    ExpectColorNear(img.GetPixel(50, 50), kRed);
    EXPECT_EQ(img.GetPixel(82, 50).a, 0.f);        // the outline does not grow the circle
}

TEST(Canvas, ClipOpacityAndTransformApply) {
    Image img(100, 100, Color::White());
    SoftwareCanvas canvas(img);
    {
        ScopedClip clip(canvas, {0, 0, 50, 100});
        // Half-opaque black over white gives 0.5 inside the clip. The rectangle is twice as wide
        // as the clip, so the right half shows whether the clip holds.
        ScopedOpacity half(canvas, 0.5f);
        canvas.FillRect({0, 0, 100, 100}, Color::Black());
    }
    ExpectColorNear(img.GetPixel(25, 50), Color(0.5f, 0.5f, 0.5f, 1.f), 3.f / 255.f);
    ExpectColorNear(img.GetPixel(75, 50), Color::White());

    // A rotated square: its corner reaches where an upright one would not.
    Image turned(100, 100);
    SoftwareCanvas c2(turned);
    {
        ScopedTransform t(c2, Transform2D::TRS({50, 50}, 45.f, {1, 1}));
        c2.FillRect({-20, -20, 40, 40}, kRed);
    }
    // The half diagonal is 20 * 1.414 = 28.3, so the top corner is near y = 21.7, where the
    // upright square would begin at 30.
    EXPECT_GT(turned.GetPixel(50, 23).a, 0.9f);
    EXPECT_EQ(turned.GetPixel(28, 28).a, 0.f);
}

TEST(Canvas, GradientRunsFromFillToFillEnd) {
    Image img(10, 100);
    SoftwareCanvas canvas(img);
    Paint p = Paint::Fill(Color::Black());
    p.gradient = GradientKind::Vertical;
    p.fillEnd = Color::White();
    canvas.DrawShape(Shape::Rect({0, 0, 10, 100}), p);
    // The ramp is sampled at pixel centres over 100 rows, so row 1 is about 0.015, row 50 about
    // 0.505 and row 98 about 0.985.
    EXPECT_LT(img.GetPixel(5, 1).r, 0.05f);
    EXPECT_NEAR(img.GetPixel(5, 50).r, 0.5f, 0.03f);
    EXPECT_GT(img.GetPixel(5, 98).r, 0.95f);
}

TEST(Canvas, TextDrawsInsideItsMeasuredBox) {
    ASSERT_TRUE(TextCache().HasFont(false)) << "DejaVu Sans is needed (fonts-dejavu-core)";
    Image img(200, 60);
    SoftwareCanvas canvas(img);
    TextStyle style;
    style.size = 24.f;
    style.bold = true;
    style.color = Color::White();
    style.align = TextAlign::Center;
    style.baseline = TextBaseline::Middle;
    Vector2 size = canvas.MeasureText("-125", style);
    EXPECT_GT(size.x, 30.f);
    EXPECT_GT(size.y, 20.f);
    canvas.DrawText("-125", {100, 30}, style);
    auto lit = [](Color c) { return c.a > 0.5f; };
    // Centre and Middle alignment put the measured block around the draw position. One extra pixel
    // on each side allows for rounding to whole pixels.
    RectF box{100 - size.x / 2 - 1, 30 - size.y / 2 - 1, size.x + 2, size.y + 2};
    int inside = CountPixels(img, box, lit);
    int everywhere = CountPixels(img, {0, 0, 200, 60}, lit);
    EXPECT_GT(inside, 60);
    // Equal counts mean that no lit pixel lies outside the box; the check above rules out that
    // both are zero.
    EXPECT_EQ(inside, everywhere);

    // Wrapping makes more lines, so a taller block.
    style.wrapWidth = 60.f;
    // The text must break into at least two lines at 60 pixels, and 1.5 times one line's height
    // tells that from a single line without fixing the line spacing.
    EXPECT_GT(canvas.MeasureText("one two three four", style).y, size.y * 1.5f);
}

TEST(Canvas, RenderTextureIsDrawnScaledIntoTheDestination) {
    RenderTexture rt(4, 4);
    Image img(40, 40);
    SoftwareCanvas canvas(img);
    canvas.DrawRenderTexture(rt, {0, 0, 40, 40});  // released: nothing
    EXPECT_EQ(img.GetPixel(20, 20).a, 0.f);
    // Create has to come before the fill, since the texture starts out released.
    ASSERT_TRUE(rt.Create());
    rt.GetImage().Fill(kRed);
    canvas.DrawRenderTexture(rt, {10, 10, 20, 20});
    // The 4 by 4 texture is stretched over 10 to 30, so the centre is red and (5, 5) stays clear.
    ExpectColorNear(img.GetPixel(20, 20), kRed);
    EXPECT_EQ(img.GetPixel(5, 5).a, 0.f);
}

TEST(Canvas, BatchedDrawingOnWorkerThreadsMatchesImmediateDrawing) {
    std::vector<Vector2> star;
    for (int i = 0; i < 10; ++i) {
        float a = i * Mathf::PI / 5.f;
        float r = (i & 1) ? 20.f : 50.f;
        star.push_back({150.f + r * std::cos(a), 120.f + r * std::sin(a)});
    }
    // Many items overlap and some are translucent, so the result depends on drawing order and
    // workers that finished items out of order would show. The clip comes last and limits only the
    // circle.
    auto scene = [&](SoftwareCanvas& c) {
        c.Clear(Color::FromHex("#8ED1FC"));
        for (int i = 0; i < 40; ++i) {
            ScopedTransform t(c, Transform2D::TRS({float(15 + i * 7), float(10 + (i * 37) % 220)}, i * 17.f, {1, 1}));
            c.DrawShape(Shape::RoundedRect({-14, -10, 28, 20}, 6), Paint::Outlined(kRed, kDark, 2));
        }
        c.DrawShape(Shape::Polygon(star), Paint::Outlined(Color(1, 1, 0, 0.7f), kDark, 3));
        TextStyle ts;
        ts.size = 20;
        ts.outlineColor = kDark;
        ts.outlineWidth = 2;
        c.DrawText("batch 42", {20, 200}, ts);
        ScopedClip clip(c, {100, 0, 60, 240});
        c.FillCircle({120, 120}, 70, Color(0, 0.5f, 0, 0.5f));
    };
    Image immediate(300, 240), batched(300, 240);
    SoftwareCanvas a(immediate), b(batched);
    scene(a);
    // This is a static setting, so it also holds for other canvases until the default is restored
    // below.
    SoftwareCanvas::SetWorkerThreads(3);
    b.BeginBatch();
    scene(b);
    // The scene's Clear would make this pixel opaque, so zero alpha shows that even the first
    // command is still waiting.
    EXPECT_EQ(batched.GetPixel(150, 120).a, 0.f);  // nothing lands before the flush
    b.Flush();
    SoftwareCanvas::SetWorkerThreads(SoftwareCanvas::kDefaultWorkerThreads);
    ASSERT_EQ(immediate.Width(), batched.Width());
    // Exact equality, not a tolerance: batching may not move a single pixel value.
    EXPECT_TRUE(std::equal(immediate.Pixels(), immediate.Pixels() + 300 * 240, batched.Pixels()));
}

// Small shapes drawn again come from kept tiles: drawing a frame again, with tiles given away for
// lack of room, or with none kept at all, must give the pixels of the first drawing, batched or not.
TEST(Canvas, KeptShapeTilesGiveTheSamePixelsAsDrawingAfresh) {
    std::vector<Vector2> kite{{-9, -12}, {10, -3}, {6, 11}, {-8, 7}};
    // The drift shifts the placed items by the same amount, which changes their position within a
    // pixel and so calls for different coverage.
    auto scene = [&](SoftwareCanvas& c, float drift) {
        c.Clear(Color::FromHex("#8ED1FC"));
        for (int i = 0; i < 60; ++i) {
            // Every fourth item repeats an earlier one's shape and turn a whole number of pixels away.
            const int k = i % 4 == 3 ? i - 3 : i;
            ScopedTransform t(c, Transform2D::TRS({float(12 + (i * 29) % 270) + (k % 5) * 0.23f + drift,
                                                   float(14 + (i * 37) % 210) + (k % 3) * 0.41f},
                                                  k * 23.f, {1, 1}));
            Paint body = Paint::Outlined(kRed, kDark, 2);
            body.gradient = GradientKind::Vertical;
            body.fillEnd = Color::FromHex("#FFC83D");
            Paint shadow = Paint::Fill(Color(0, 0, 0, 0.3f));
            // A feathered shape has a soft edge, so the scene also exercises tiles with wide
            // ramps.
            shadow.feather = 3;
            c.DrawShape(Shape::Ellipse({0, 3}, {15, 11}), shadow);
            // k % 4 is never 3, because such items were moved back to a multiple of 4; the three
            // cases cover every item.
            switch (k % 4) {
                case 0: c.DrawShape(Shape::RoundedRect({-13, -10, 26, 20}, 6), body); break;
                case 1: c.DrawShape(Shape::Circle({0, 0}, 11), body); break;
                case 2: c.DrawShape(Shape::Polygon(kite), body); break;
            }
            Paint spark = Paint::Fill(Color(1, 0.8f, 0.2f, 0.6f));
            // Additive drawing depends on the pixels below it, so a tile must hold coverage that
            // is blended anew and not a finished picture.
            spark.blend = BlendMode::Additive;
            c.DrawShape(Shape::Circle({6, -5}, 3), spark);
        }
        ScopedClip clip(c, {40, 30, 90, 70});
        c.DrawShape(Shape::Capsule({50, 40}, {110, 90}, 9), Paint::Outlined(kRed, kDark, 1.5f));
    };
    Image reference(300, 240);
    // This canvas lives to the end of the test, so what it kept from the first drawing is still
    // there when the reference is drawn again.
    SoftwareCanvas first(reference);
    scene(first, 0.f);
    auto same = [&](const Image& img) { return std::equal(reference.Pixels(), reference.Pixels() + 300 * 240, img.Pixels()); };

    struct Case {
        const char* name;
        // A limit of 16 << 10 is 16384 bytes, meant to be too little for the scene, and 0 keeps
        // nothing.
        size_t bytes;
        int threads;  // -1: immediate
    };
    const Case cases[] = {
        {"kept, immediate", SoftwareCanvas::kDefaultShapeCacheBytes, -1},
        {"kept, batched", SoftwareCanvas::kDefaultShapeCacheBytes, 3},
        {"room for a few, immediate", 16 << 10, -1},
        {"room for a few, batched", 16 << 10, 3},
        {"none kept, batched", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(300, 240);
        SoftwareCanvas canvas(img);
        // A new canvas for each case starts with nothing kept, and the limit is set before its
        // first drawing.
        canvas.SetShapeCacheBytes(c.bytes);
        // Frame 0 draws afresh, frame 1 moves everything by a pixel's fraction, frame 2 makes tiles
        // of what frame 0 drew and frame 3 blends them.
        for (int frame = 0; frame < 4; ++frame) {
            const float drift = frame == 1 ? 0.5f : 0.f;
            if (c.threads >= 0) {
                // The thread count is set before the batch opens and put back only after Flush,
                // once the queued work is done.
                SoftwareCanvas::SetWorkerThreads(c.threads);
                canvas.BeginBatch();
                scene(canvas, drift);
                canvas.Flush();
                SoftwareCanvas::SetWorkerThreads(SoftwareCanvas::kDefaultWorkerThreads);
            } else {
                scene(canvas, drift);
            }
            // Frame 1 is drawn half a pixel off and is not expected to match; its purpose is to
            // change what is kept between the equal frames.
            if (frame != 1) {
                EXPECT_TRUE(same(img)) << "frame " << frame;
            }
        }
    }
    // Drawing the reference again, into tiles and then from them, changes nothing either.
    for (int again = 0; again < 2; ++again) {
        scene(first, 0.f);
        // The image is compared with itself here, so this loop rests on the drawing above rather
        // than on the comparison.
        EXPECT_TRUE(same(reference)) << "again " << again;
    }
}

// A tiled shape lands within a 32nd of a pixel of where it was asked for: its coverage follows the
// exact distance from the asked centre, and exactly at positions on the sixteenth grid.
TEST(Canvas, ATiledShapeBetweenPixelsLandsWithinASnapOfItsPlace) {
    struct Case {
        Vector2 centre;
        float worst;
    };
    // Positions snap to sixteenths. 30.25 and 30.5 are on that grid and allow almost no error;
    // 30.3 becomes 30.3125 and 30.7 becomes 30.6875. A 32nd off on both axes is 0.03125 * 1.414 =
    // 0.0442, just under the limit of 0.045. The last centre, 31.97, snaps across a pixel border
    // to 32.
    const Case cases[] = {{{30.25f, 30.5f}, 0.01f}, {{30.3f, 30.7f}, 0.045f}, {{31.97f, 29.03f}, 0.045f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << ", " << c.centre.y);
        Image img(64, 64);
        SoftwareCanvas canvas(img);
        canvas.FillCircle(c.centre, 10.f, Color::White());
        float worst = 0.f;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float d = (Vector2{x + 0.5f, y + 0.5f} - c.centre).Magnitude() - 10.f;
                // Expected coverage is a ramp one pixel wide around the edge: 1 from half a pixel
                // inside, 0.5 on the edge and 0 from half a pixel outside. Its slope is 1, so a
                // shift by some distance changes the alpha by at most that much.
                float expected = std::clamp(0.5f - d, 0.f, 1.f);
                worst = std::max(worst, std::fabs(img.GetPixel(x, y).a - expected));
            }
        EXPECT_LT(worst, c.worst);
    }
}
