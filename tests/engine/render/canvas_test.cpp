#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
        Vector2 inside, outside;
    };
    std::vector<Vector2> tri{{10, 90}, {50, 10}, {90, 90}};
    const Case cases[] = {
        {"rect", Shape::Rect({20, 20, 60, 40}), {50, 40}, {50, 70}},
        {"rounded corner", Shape::RoundedRect({20, 20, 60, 60}, 20), {50, 50}, {22, 22}},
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
    EXPECT_LT(img.GetPixel(5, 1).r, 0.05f);
    EXPECT_NEAR(img.GetPixel(5, 50).r, 0.5f, 0.03f);
    EXPECT_GT(img.GetPixel(5, 98).r, 0.95f);
}

TEST(Canvas, TextDrawsInsideItsMeasuredBox) {
    ASSERT_TRUE(TextCache::Shared().HasFont(false)) << "DejaVu Sans is needed (fonts-dejavu-core)";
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
    RectF box{100 - size.x / 2 - 1, 30 - size.y / 2 - 1, size.x + 2, size.y + 2};
    int inside = CountPixels(img, box, lit);
    int everywhere = CountPixels(img, {0, 0, 200, 60}, lit);
    EXPECT_GT(inside, 60);
    EXPECT_EQ(inside, everywhere);

    // Wrapping makes more lines, so a taller block.
    style.wrapWidth = 60.f;
    EXPECT_GT(canvas.MeasureText("one two three four", style).y, size.y * 1.5f);
}

TEST(Canvas, RenderTextureIsDrawnScaledIntoTheDestination) {
    RenderTexture rt(4, 4);
    Image img(40, 40);
    SoftwareCanvas canvas(img);
    canvas.DrawRenderTexture(rt, {0, 0, 40, 40});  // released: nothing
    EXPECT_EQ(img.GetPixel(20, 20).a, 0.f);
    ASSERT_TRUE(rt.Create());
    rt.GetImage().Fill(kRed);
    canvas.DrawRenderTexture(rt, {10, 10, 20, 20});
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
    SoftwareCanvas::SetWorkerThreads(3);
    b.BeginBatch();
    scene(b);
    EXPECT_EQ(batched.GetPixel(150, 120).a, 0.f);  // nothing lands before the flush
    b.Flush();
    SoftwareCanvas::SetWorkerThreads(0);
    ASSERT_EQ(immediate.Width(), batched.Width());
    EXPECT_TRUE(std::equal(immediate.Pixels(), immediate.Pixels() + 300 * 240, batched.Pixels()));
}
