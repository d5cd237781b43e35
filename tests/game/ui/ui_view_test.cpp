/*
 * Drives a view's immediate and animated shows and hides on one laid-out element and checks its
 * inline display, opacity and scale. Time moves only when the fixture steps the application, so a
 * test starts an animation, runs a number of milliseconds and looks at the state in between. The
 * probe view records when a show animation ends, which tells a completed show from one that a
 * later call replaced.
 */
#include <gtest/gtest.h>

#include "Scripts/GamePlay/UI/UIView.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "ui/InlineStyle.h"
#include "ui/StyleSheet.h"
#include "ui/UIDocument.h"
#include "ui/VisualTreeAsset.h"

using Engine::UI::Display;
using Gameplay::UI::UIView;

namespace {

// A view that notes the ends of its animated show.
class ProbeView : public UIView {
public:
    using UIView::UIView;
    std::vector<double> finishedAt;
    void FinishedShowAnim() override { finishedAt.push_back(Engine::Application::Current().Time().unscaledTime); }
};

class ScreenBase : public ::testing::Test {
protected:
    void SetUp() override {
        auto asset = Engine::UI::VisualTreeAsset::Parse(
            "<UI><VisualElement name=\"Screen\" style=\"width: 100px; height: 100px\"/>"
            "<VisualElement name=\"Sheet\" class=\"gone\"/></UI>");
        auto& scene = app.Scenes().ActiveScene();
        doc = &scene.CreateObject("UI")->AddComponent<Engine::UI::UIDocument>(asset);
        doc->RootVisualElement()->AddStyleSheet(Engine::UI::StyleSheet::Parse(".gone { display: none; }"));
        app.Step();
        root = doc->RootVisualElement()->Q("Screen");
    }
    // Reads the inline display only, so it gives Flex both for an explicit Flex and when nothing
    // is set.
    Display DisplayOf() const { return root->Style().GetDisplay().value_or(Display::Flex); }
    void RunMs(double ms) {
        // The 1e-9 keeps rounding in the summed frame times from costing an extra step: at 60
        // steps a second, 200 ms is 12 steps, not 13.
        const double end = app.Time().unscaledTime + ms / 1000.0;
        while (app.Time().unscaledTime < end - 1e-9) app.Step();
    }

    Engine::Application app;
    Engine::UI::UIDocument* doc = nullptr;
    Engine::UI::VisualElement* root = nullptr;
};

}  // namespace

TEST_F(ScreenBase, BuildHidesOnlyWithTheFlagAndIsHiddenReadsOnlyTheViewsOwnDisplay) {
    auto shown = UIView::Create<ProbeView>(root, false);
    EXPECT_FALSE(shown->IsHidden());
    EXPECT_FALSE(root->Style().GetDisplay().has_value()) << "left as the document lays it out";
    // Sheet is hidden by the .gone rule, so its resolved display is None although no view has
    // touched it.
    auto sheetHidden = UIView::Create<ProbeView>(doc->RootVisualElement()->Q("Sheet"), false);
    EXPECT_EQ(sheetHidden->Root()->ResolvedStyle().display(), Display::None);
    EXPECT_FALSE(sheetHidden->IsHidden()) << "a display the view never set does not count";
    auto hidden = UIView::Create<ProbeView>(root, true);
    EXPECT_TRUE(hidden->IsHidden());
    EXPECT_THROW(ProbeView(nullptr, true), std::invalid_argument);
}

TEST_F(ScreenBase, AnimatedShowEndsAfterBothScaleStepsAndAnimatedHideEndsHidden) {
    auto view = UIView::Create<ProbeView>(root, true);
    const double start = app.Time().unscaledTime;
    view->ShowWithAnimation();
    EXPECT_EQ(DisplayOf(), Display::Flex);
    EXPECT_FLOAT_EQ(*root->Style().GetOpacity(), 0.f);
    RunMs(200);
    EXPECT_FLOAT_EQ(*root->Style().GetOpacity(), 1.f) << "the fade takes 150 ms";
    EXPECT_TRUE(view->finishedAt.empty()) << "the scale is still on its way back to 1";
    RunMs(250);
    ASSERT_EQ(view->finishedAt.size(), 1u);
    // The allowance is two and a half frames, about 0.042 s, so the end may fall between 0.358 and
    // 0.442 s after the start.
    EXPECT_NEAR(view->finishedAt[0] - start, 0.4, 2.5 / 60.0);
    EXPECT_FLOAT_EQ(root->Style().GetScale()->x, 1.f);

    bool completed = false;
    view->HideWithAnimation([&] { completed = true; });
    RunMs(100);
    EXPECT_EQ(DisplayOf(), Display::Flex) << "shown while it fades";
    RunMs(150);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(view->IsHidden());
    // A finished hide leaves scale 1.1 and opacity 0 behind, so a later show cannot count on
    // finding the scale at 1.
    EXPECT_FLOAT_EQ(root->Style().GetScale()->x, 1.1f);
    EXPECT_FLOAT_EQ(*root->Style().GetOpacity(), 0.f);

    view->HideWithAnimation();
    RunMs(300);
    EXPECT_TRUE(view->IsHidden()) << "no callback: hidden and nothing else";
}

// Whichever call came last decides, however the animations overlap.
TEST_F(ScreenBase, OverlappingShowsAndHidesEndInTheStateOfTheLaterCall) {
    auto view = UIView::Create<ProbeView>(root, true);
    bool hideCompleted = false;

    view->ShowWithAnimation();
    RunMs(100);
    view->HideWithAnimation([&] { hideCompleted = true; });
    // 600 ms is longer than the 400 ms of a full show, so a show that was still alive would have
    // reported its end by now.
    RunMs(600);
    EXPECT_TRUE(view->IsHidden());
    EXPECT_TRUE(hideCompleted);
    EXPECT_TRUE(view->finishedAt.empty()) << "the superseded show never reports its end";

    hideCompleted = false;
    view->HideWithAnimation([&] { hideCompleted = true; });
    RunMs(50);
    view->ShowWithAnimation();
    RunMs(600);
    EXPECT_FALSE(view->IsHidden());
    EXPECT_FALSE(hideCompleted);
    // One entry, from the show just run; the show cut off at the top added none.
    EXPECT_EQ(view->finishedAt.size(), 1u);

    view->HideWithAnimation([&] { hideCompleted = true; });
    RunMs(50);
    view->Show();
    RunMs(400);
    EXPECT_FALSE(view->IsHidden()) << "an immediate show wins over a running hide";
    EXPECT_FALSE(hideCompleted);

    view->ShowWithAnimation();
    RunMs(50);
    view->Hide();
    RunMs(600);
    EXPECT_TRUE(view->IsHidden());
    // Still the one entry from before: the show stopped by Hide after 50 ms adds nothing.
    EXPECT_EQ(view->finishedAt.size(), 1u);
}
