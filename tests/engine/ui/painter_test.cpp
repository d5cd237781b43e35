/*
 * Checks that the vector painter records drawing commands and when an element records them again.
 * Ring draws a full circle and then an arc for its progress; its test lets a frame run and reads
 * the commands back from Painting, so no pixels are involved. A separate case feeds the painter
 * directly to check arc directions.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Painter2D.h"

namespace UiTest {
namespace {

// A ring showing a percentage, drawn with the vector painter.
class Ring : public VisualElement {
public:
    Ring() { SetTypeName("Ring"); }
    // A plain field: changing it does not repaint, so MarkDirtyRepaint has to follow.
    float progress = 25.f;

protected:
    void GenerateVisualContent(Painter2D& p) override {
        const RectF r = ContentRect();
        p.lineWidth = 10.f;
        p.lineCap = LineCap::Butt;
        p.strokeColor = Color::Black();
        p.BeginPath();
        p.Arc({r.w / 2, r.h / 2}, r.w / 2, 0.f, 360.f);
        p.Stroke();
        p.strokeColor = Color(1, 0, 0, 1);
        // Starts a fresh path; otherwise the second stroke would include the full circle again.
        p.BeginPath();
        // Angle -90 is the top and 0 the right. 25 percent ends at 0.25 * 360 - 90 = 0, a sweep of
        // 90; 0 percent ends where it starts.
        p.Arc({r.w / 2, r.h / 2}, r.w / 2, -90.f, progress / 100.f * 360.f - 90.f);
        p.Stroke();
    }
};

class UiPainterTest : public UiFixture {};

TEST_F(UiPainterTest, CustomContentIsRecordedAndRepaintedOnRequest) {
    auto* ring = AddChild<Ring>(Root());
    ring->Style().SetText("width: 100px; height: 100px");
    Frames();
    ASSERT_NE(ring->Painting(), nullptr);
    const auto& cmds = ring->Painting()->Commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, Painter2D::Command::Kind::Stroke);
    ASSERT_EQ(cmds[1].arcs.size(), 1u);
    EXPECT_FLOAT_EQ(cmds[1].arcs[0].startDegrees, -90.f);
    EXPECT_FLOAT_EQ(cmds[1].arcs[0].sweepDegrees, 90.f) << "a quarter from the top, clockwise";
    EXPECT_FLOAT_EQ(cmds[0].arcs[0].sweepDegrees, 360.f);
    // The quarter ends at the right-hand side: angles turn clockwise on screen (y down).
    const Vector2 end = cmds[1].paths[0].points.back();
    EXPECT_NEAR(end.x, 100.f, 1e-3);
    EXPECT_NEAR(end.y, 50.f, 1e-3);
    const Vector2 start = cmds[1].paths[0].points.front();
    EXPECT_NEAR(start.x, 50.f, 1e-3);
    EXPECT_NEAR(start.y, 0.f, 1e-3);

    const size_t repaints = ring->RepaintCount();
    Frames(3);
    EXPECT_EQ(ring->RepaintCount(), repaints) << "nothing asked for a repaint";
    ring->progress = 0.f;
    ring->MarkDirtyRepaint();
    Frames();
    EXPECT_EQ(ring->RepaintCount(), repaints + 1);
    EXPECT_FLOAT_EQ(ring->Painting()->Commands()[1].arcs[0].sweepDegrees, 0.f) << "an empty progress arc";
}

TEST(UiPainter2D, ArcsFollowTheirDirection) {
    Painter2D p;
    // The end is smaller than the start, so the arc passes through 360: 10 + 360 - 350 = 20. The
    // reverse direction gives -20.
    p.Arc({0, 0}, 1.f, 350.f, 10.f);
    p.Arc({0, 0}, 1.f, 10.f, 350.f, ArcDirection::CounterClockwise);
    p.Stroke();
    ASSERT_EQ(p.Commands()[0].arcs.size(), 2u);
    EXPECT_FLOAT_EQ(p.Commands()[0].arcs[0].sweepDegrees, 20.f);
    EXPECT_FLOAT_EQ(p.Commands()[0].arcs[1].sweepDegrees, -20.f);
}

}  // namespace
}  // namespace UiTest
