/*
 * Checks the rectangles that the layout pass gives to elements and when that pass runs. The tests
 * put styled elements under the root, call Frames to have styles resolved and boxes placed, and
 * then compare Layout, the inner rectangles or the transformed WorldBound with numbers worked out
 * by hand. A table covers the flexbox rules on a single container; the other tests cover nested
 * automatic sizes, text measuring, transforms and the pass counters that show when work was
 * skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace UiTest {
namespace {

// children[i] is the inline style of one child and expected[i] its rectangle, so both lists need
// the same length. Positions count from the container's outer corner: with padding 10px and margin
// 5px a child starts at 15.
struct LayoutCase {
    const char* name;
    const char* container;  // inline style; the container is 400 x 300 unless it says otherwise
    std::vector<const char*> children;
    std::vector<RectF> expected;
};

class UiLayoutTest : public UiFixture {};

// Sharing out a row 400 wide: growing by 1 and 3 beside a fixed 100 splits the free 300 into 75
// and 225. Widths 300 and 200 overflow by 100, which is taken 3 to 2, leaving 240 and 160. When a
// limit holds one child, the other absorbs the rest: a first child stopped at its minimum of 280
// leaves 120 for the second.
TEST_F(UiLayoutTest, FlexboxCases) {
    // Two children of 100 leave 200 free in a row of 400: space-around puts 200 / 4 = 50 on either
    // side of each child, space-evenly makes three gaps of 200 / 3 = 66.667. Percentages of an
    // absolute child include the container's padding, so left 50% is 200 and not half of the 360
    // inside it. Wrapping fits two children of 150 per line, as a third would need 450. A relative
    // offset moves only its own box: the second child starts at 50 and bottom 5px lifts it to 45.
    const LayoutCase cases[] = {
        {"column stacks and stretches", "", {"height: 50px", "height: 100px"}, {{0, 0, 400, 50}, {0, 50, 400, 100}}},
        {"row", "flex-direction: row", {"width: 100px", "width: 50px"}, {{0, 0, 100, 300}, {100, 0, 50, 300}}},
        {"row-reverse", "flex-direction: row-reverse", {"width: 100px", "width: 50px"},
         {{300, 0, 100, 300}, {250, 0, 50, 300}}},
        {"grow shares free space", "flex-direction: row", {"flex-grow: 1", "flex-grow: 3", "width: 100px"},
         {{0, 0, 75, 300}, {75, 0, 225, 300}, {300, 0, 100, 300}}},
        {"shrink weighs by basis", "flex-direction: row", {"width: 300px", "width: 200px"},
         {{0, 0, 240, 300}, {240, 0, 160, 300}}},
        {"shrink 0 keeps its size", "flex-direction: row", {"width: 300px", "width: 200px; flex-shrink: 0"},
         {{0, 0, 200, 300}, {200, 0, 200, 300}}},
        {"max clamps growth", "flex-direction: row", {"flex-grow: 1; max-width: 100px", "flex-grow: 1"},
         {{0, 0, 100, 300}, {100, 0, 300, 300}}},
        {"min stops shrinking", "flex-direction: row", {"width: 300px; min-width: 280px", "width: 300px"},
         {{0, 0, 280, 300}, {280, 0, 120, 300}}},
        {"flex-basis wins over width", "flex-direction: row", {"flex-basis: 50px; width: 200px"}, {{0, 0, 50, 300}}},
        {"justify center", "flex-direction: row; justify-content: center", {"width: 100px", "width: 100px"},
         {{100, 0, 100, 300}, {200, 0, 100, 300}}},
        {"justify flex-end column", "justify-content: flex-end", {"height: 100px"}, {{0, 200, 400, 100}}},
        {"space-between", "flex-direction: row; justify-content: space-between",
         {"width: 100px", "width: 100px", "width: 100px"}, {{0, 0, 100, 300}, {150, 0, 100, 300}, {300, 0, 100, 300}}},
        {"space-around", "flex-direction: row; justify-content: space-around", {"width: 100px", "width: 100px"},
         {{50, 0, 100, 300}, {250, 0, 100, 300}}},
        {"space-evenly", "flex-direction: row; justify-content: space-evenly", {"width: 100px", "width: 100px"},
         {{66.667f, 0, 100, 300}, {233.333f, 0, 100, 300}}},
        {"align-items center", "flex-direction: row; align-items: center", {"width: 100px; height: 50px"},
         {{0, 125, 100, 50}}},
        {"align-self overrides", "flex-direction: row; align-items: flex-start",
         {"width: 10px; height: 50px", "width: 10px; height: 50px; align-self: flex-end", "width: 10px; align-self: stretch"},
         {{0, 0, 10, 50}, {10, 250, 10, 50}, {20, 0, 10, 300}}},
        {"absolute insets", "",
         {"position: absolute; left: 10px; top: 20px; width: 50px; height: 60px",
          "position: absolute; right: 10px; bottom: 10px; width: 50px; height: 50px",
          "position: absolute; left: 10px; right: 10px; top: 0; bottom: 0", "height: 30px"},
         {{10, 20, 50, 60}, {340, 240, 50, 50}, {10, 0, 380, 300}, {0, 0, 400, 30}}},
        {"absolute is out of the flow", "", {"position: absolute; width: 50px; height: 50px", "height: 40px"},
         {{0, 0, 50, 50}, {0, 0, 400, 40}}},
        {"absolute percentages of the padding box", "padding: 20px",
         {"position: absolute; left: 50%; top: 10%; width: 25%; height: 50%"}, {{200, 30, 100, 150}}},
        {"percentages", "", {"width: 50%; height: 25%", "height: 10%"}, {{0, 0, 200, 75}, {0, 75, 400, 30}}},
        {"padding and margins", "flex-direction: row; padding: 10px", {"margin: 5px; width: 100px", "width: 50px"},
         {{15, 15, 100, 270}, {120, 10, 50, 280}}},
        {"auto margins centre", "flex-direction: row", {"width: 100px; height: 20px; margin: auto"},
         {{150, 140, 100, 20}}},
        {"borders inset content", "border-width: 5px", {"height: 10px"}, {{5, 5, 390, 10}}},
        {"wrap", "flex-direction: row; flex-wrap: wrap",
         {"width: 150px; height: 50px", "width: 150px; height: 50px", "width: 150px; height: 50px",
          "width: 150px; height: 50px", "width: 150px; height: 50px"},
         {{0, 0, 150, 50}, {150, 0, 150, 50}, {0, 50, 150, 50}, {150, 50, 150, 50}, {0, 100, 150, 50}}},
        {"display none collapses", "", {"height: 50px; display: none", "height: 60px"},
         {{0, 0, 0, 0}, {0, 0, 400, 60}}},
        {"relative offsets", "", {"height: 50px; left: 10px; top: 5px", "height: 50px; bottom: 5px"},
         {{10, 5, 400, 50}, {0, 45, 400, 50}}},
        {"auto height sums children", "height: auto; padding: 4px",
         {"height: 20px", "height: 30px; margin-bottom: 6px"}, {{4, 4, 392, 20}, {4, 24, 392, 30}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Root().Clear();
        VisualElement* container = AddChild(Root(), "container");
        // The case's style comes last so that it can override the default size, as height: auto
        // does.
        container->Style().SetText(std::string("width: 400px; height: 300px; ") + c.container);
        std::vector<VisualElement*> kids;
        for (const char* css : c.children) {
            kids.push_back(AddChild(*container));
            // An empty result is expected for each style, so a rejected one shows up here with its
            // text and not as a puzzling rectangle.
            EXPECT_EQ(kids.back()->Style().SetText(css), "") << css;
        }
        Frames();
        ASSERT_EQ(kids.size(), c.expected.size());
        for (size_t i = 0; i < kids.size(); ++i) {
            RectF r = kids[i]->Layout(), x = c.expected[i];
            EXPECT_NEAR(r.x, x.x, 0.01f) << "child " << i;
            EXPECT_NEAR(r.y, x.y, 0.01f) << "child " << i;
            EXPECT_NEAR(r.w, x.w, 0.01f) << "child " << i;
            EXPECT_NEAR(r.h, x.h, 0.01f) << "child " << i;
        }
    }
}

TEST_F(UiLayoutTest, NestedAutoSizesAndContentRect) {
    VisualElement* box = AddChild(Root());
    // Without flex-start the box would be stretched to the root's width instead of wrapping its
    // children.
    box->Style().SetText("flex-direction: row; align-self: flex-start; padding: 3px; border-width: 2px");
    VisualElement* a = AddChild(*box);
    a->Style().SetText("width: 40px; height: 10px; margin-right: 5px");
    VisualElement* b = AddChild(*box);
    b->Style().SetText("width: 20px; height: 30px");
    Frames();
    // Content is 40 + 5 + 20 = 65 wide and max(10, 30) = 30 high. Padding 3 and border 2 on both
    // sides add 10 each way, giving 75 by 40; the padding rectangle drops only the border.
    EXPECT_EQ(box->Layout(), RectF(0, 0, 75, 40));
    EXPECT_EQ(box->PaddingRect(), RectF(2, 2, 71, 36));
    EXPECT_EQ(box->ContentRect(), RectF(5, 5, 65, 30));
    EXPECT_EQ(b->Layout(), RectF(50, 5, 20, 30));
}

TEST_F(UiLayoutTest, LabelsMeasureTheirText) {
    ui.SetTextMeasurer(std::make_shared<ApproximateTextMeasurer>());
    auto* label = AddChild<Label>(Root());
    label->SetText("Hello <color=#FF0000>world</color>");
    label->Style().SetText("align-self: flex-start; font-size: 20px");
    auto* wrapped = AddChild<Label>(Root());
    wrapped->SetText("one two three four");
    wrapped->Style().SetText("width: 130px; font-size: 20px");
    Frames();
    // 11 characters of 0.55 em; tags take no room.
    EXPECT_NEAR(label->Layout().w, std::ceil(11 * 20 * 0.55f), 0.01f);
    EXPECT_NEAR(label->Layout().h, 24.f, 0.01f);
    // A character is 11 px wide here: "one two" takes 77, adding "three" makes 143 and breaks the
    // line, and "three four" takes 110. Two lines of 24 make 48.
    EXPECT_NEAR(wrapped->Layout().h, 48.f, 0.01f) << "two lines at 130 px";
    label->SetText("Hi");
    Frames();
    EXPECT_NEAR(label->Layout().w, std::ceil(2 * 20 * 0.55f), 0.01f) << "a new text relays out";
}

TEST_F(UiLayoutTest, TransformsMoveWorldBoundsNotLayout) {
    VisualElement* e = AddChild(Root());
    e->Style().SetText("position: absolute; left: 100px; top: 50px; width: 40px; height: 20px");
    Frames();
    EXPECT_EQ(e->WorldBound(), RectF(100, 50, 40, 20));
    e->Style().SetScale(2.f);
    e->Style().SetTranslate(Vector2{10, 5});
    Frames();
    EXPECT_EQ(e->Layout(), RectF(100, 50, 40, 20));
    // Scaled about the centre (default origin 50% 50%), then moved.
    RectF w = e->WorldBound();
    // The centre is {120, 60}. Doubling 40 by 20 about it gives a corner at {80, 40}, and the
    // translation of {10, 5} moves that to {90, 45}.
    EXPECT_NEAR(w.x, 90.f, 1e-4);
    EXPECT_NEAR(w.y, 45.f, 1e-4);
    EXPECT_NEAR(w.w, 80.f, 1e-4);
    EXPECT_NEAR(w.h, 40.f, 1e-4);
    e->Style().SetTransformOrigin(Length::Px(0), Length::Px(0));
    e->Style().SetTranslate(Vector2{0, 0});
    e->Style().SetScale(1.f);
    e->Style().SetRotate(90.f);
    Frames();
    w = e->WorldBound();
    EXPECT_NEAR(w.x, 80.f, 1e-3) << "a quarter turn about the top-left corner";
    EXPECT_NEAR(w.y, 50.f, 1e-3);
    // The turn maps a local {x, y} to {100 - y, 50 + x}, so {90, 60} comes from {10, 10}; the box
    // itself spans x 80 to 100 and y 50 to 90.
    Vector2 local = e->WorldToLocal({90.f, 60.f});
    EXPECT_NEAR(local.x, 10.f, 1e-3);
    EXPECT_NEAR(local.y, 10.f, 1e-3);
    Vector2 back = e->LocalToWorld(local);
    EXPECT_NEAR(back.x, 90.f, 1e-3);
    EXPECT_NEAR(back.y, 60.f, 1e-3);
}

TEST_F(UiLayoutTest, LayoutRunsOnlyWhenSomethingChanged) {
    VisualElement* e = AddChild(Root());
    e->Style().SetHeight(Length::Px(10));
    Frames();
    // Passes already made are the baseline, so the checks below compare differences and not
    // absolute counts.
    const uint64_t layouts = panel.LayoutPasses(), styles = panel.StylePasses();
    Frames(5);
    EXPECT_EQ(panel.LayoutPasses(), layouts);
    EXPECT_EQ(panel.StylePasses(), styles);
    e->Style().SetOpacity(0.5f);
    Frames();
    EXPECT_EQ(panel.StylePasses(), styles + 1);
    EXPECT_EQ(panel.LayoutPasses(), layouts) << "opacity does not move anything";
    e->Style().SetHeight(Length::Px(20));
    Frames();
    EXPECT_EQ(panel.LayoutPasses(), layouts + 1);
}

}  // namespace
}  // namespace UiTest
