/*
 * Checks the two ways a UI element's style can change over time: animations started from code,
 * which write inline values and report OnCompleted, and style sheet transitions, which start when
 * a resolved value changes and send TransitionEndEvent. Tests start a change, run fixed frames and
 * compare with the expected blend. The two differ in timing: an animation advances on the first
 * frame after the call, while a transition spends that frame starting at its old value. A 50 ms
 * transition therefore needs four frames, and a 50 ms animation three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "tween/Ease.h"

namespace UiTest {
namespace {

// 1/60 s frames: 150 ms is 9 frames, 100 ms is 6.
constexpr float kFrameMs = 1000.f / 60.f;

class UiAnimationTest : public UiFixture {
protected:
    UiAnimationTest() { box = AddChild(Root(), "box"); }
    // Reads the inline style, which is what an animation writes, and not the resolved style. An
    // unset opacity counts as 1.
    float Opacity() const { return box->Style().GetOpacity().value_or(1.f); }
    VisualElement* box;
};

TEST_F(UiAnimationTest, RunsOnTheUnscaledClockAndCompletesAfterItsDuration) {
    box->Style().SetOpacity(0.f);
    int completed = 0;
    box->AnimateOpacity(1.f, 150.f).Ease(Ease::Linear).OnCompleted([&] { ++completed; });
    EXPECT_EQ(completed, 0) << "never completes inside the call that starts it";
    EXPECT_FLOAT_EQ(Opacity(), 0.f);
    Time::SetTimeScale(0.f);
    Frames(3);
    EXPECT_NEAR(Opacity(), 3 * kFrameMs / 150.f, 1e-4) << "the game's time scale does not stop UI animations";
    Frames(5);
    // Eight of the nine frames have run, so the callback must still be waiting.
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(Opacity(), 1.f);
    Frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 1.f) << "the end value stays as the inline style";
}

TEST_F(UiAnimationTest, DefaultCurveIsOutQuadAndNamedCurvesApply) {
    box->Style().SetScale(1.f);
    box->AnimateScale(2.f, 100.f);
    // No inline opacity is set, so the fade starts from 1.
    auto fade = box->AnimateOpacity(0.f, 100.f).Ease(Ease::InBack);
    Frames(3);
    const float t = 3 * kFrameMs / 100.f;
    EXPECT_NEAR(box->Style().GetScale()->x, 1.f + Evaluate(Ease::OutQuad, t), 1e-4);
    EXPECT_NEAR(Opacity(), 1.f - Evaluate(Ease::InBack, t), 1e-4);
    // At half time InBack is about -0.088, so a fade from 1 to 0 stands near 1.088. The inline
    // value is not clamped to 1.
    EXPECT_GT(Opacity(), 1.f) << "InBack dips below its start first";
}

TEST_F(UiAnimationTest, ANewAnimationOfThePropertyReplacesTheRunningOne) {
    box->Style().SetScale(1.f);
    std::vector<std::string> done;
    box->AnimateScale(2.f, 200.f).Ease(Ease::Linear).OnCompleted([&] { done.push_back("first"); });
    box->AnimateOpacity(0.5f, 100.f).OnCompleted([&] { done.push_back("opacity"); });
    Frames(3);
    // Three of 12 frames give 1.25, and this is where the second animation has to pick up.
    const float reached = box->Style().GetScale()->x;
    EXPECT_NEAR(reached, 1.f + 3 * kFrameMs / 200.f, 1e-4);
    auto second = box->AnimateScale(1.f, 100.f).Ease(Ease::Linear).OnCompleted([&] { done.push_back("second"); });
    EXPECT_FALSE(box->RunningAnimation(AnimatedProperty::Scale) == nullptr);
    Frames(1);
    // One of 6 frames from 1.25 towards 1 gives about 1.208. Starting from 1 or from 2 would give
    // a visible jump.
    EXPECT_NEAR(box->Style().GetScale()->x, reached + (1.f - reached) * kFrameMs / 100.f, 1e-4)
        << "starts from where the replaced one was";
    Frames(20);
    // Replacement goes by property, so the opacity animation is untouched. It ends on frame 6,
    // before the second scale animation on frame 9.
    EXPECT_EQ(done, (std::vector<std::string>{"opacity", "second"})) << "the replaced one never completes";
    EXPECT_FLOAT_EQ(box->Style().GetScale()->x, 1.f);
}

TEST_F(UiAnimationTest, CompletionsChainOnLaterFramesAndZeroDurationWaitsForATick) {
    // The pulse: up with OutBounce, then back with InBack when the first ends.
    box->Style().SetScale(1.f);
    int phase = 0;
    box->AnimateScale(1.5f, 50.f).Ease(Ease::OutBounce).OnCompleted([&] {
        // The next step is started inside the completion of the one that occupies the same
        // property, so the finished one must already have released it.
        phase = 1;
        box->AnimateScale(1.f, 50.f).Ease(Ease::InBack).OnCompleted([&] { phase = 2; });
    });
    Frames(3);
    EXPECT_EQ(phase, 1);
    EXPECT_FLOAT_EQ(box->Style().GetScale()->x, 1.5f) << "the second step has not advanced in the tick that started it";
    Frames(3);
    EXPECT_EQ(phase, 2);
    EXPECT_FLOAT_EQ(box->Style().GetScale()->x, 1.f);

    bool instant = false;
    // A zero duration does not complete in the call either, so a callback attached right after
    // starting is never too late.
    box->AnimateOpacity(0.f, 0.f).OnCompleted([&] { instant = true; });
    EXPECT_FALSE(instant);
    Frames(1);
    EXPECT_TRUE(instant);
}

TEST_F(UiAnimationTest, ElementsOutsideAPanelAnimateToo) {
    auto loose = VisualElement::Create();
    bool done = false;
    // The element was never added to a panel, so its animation has to be ticked by something other
    // than a panel's update.
    loose->AnimateTranslate({10.f, 20.f}, 50.f).OnCompleted([&] { done = true; });
    Frames(3);
    EXPECT_TRUE(done);
    ASSERT_NE(loose->Style().Find(PropertyId::Translate), nullptr);
    EXPECT_EQ(loose->Style().Find(PropertyId::Translate)->length[1], Length::Px(20));
}

TEST_F(UiAnimationTest, PositionSizeAndColourAnimations) {
    box->Style().SetText("position: absolute; left: 10px; top: 20px; width: 50px; height: 50px; color: #000000");
    // One frame applies the inline text and lays the box out before its position and size are
    // animated.
    Frames();
    box->AnimatePosition({110.f, 20.f}, 100.f).Ease(Ease::Linear);
    box->AnimateSize({150.f, 50.f}, 100.f).Ease(Ease::Linear);
    box->AnimateColor(Color::White(), 100.f).Ease(Ease::Linear);
    Frames(3);
    // Halfway: left goes from 10 to 110 and passes 60, and width goes from 50 to 150 and passes
    // 100.
    EXPECT_NEAR(box->Layout().x, 60.f, 0.01f);
    EXPECT_NEAR(box->Layout().w, 100.f, 0.01f);
    EXPECT_NEAR(box->ResolvedStyle().color().r, 0.5f, 1e-3);
    Frames(3);
    EXPECT_EQ(box->Layout(), RectF(110, 20, 150, 50));
}

class UiTransitionTest : public UiFixture {
protected:
    UiTransitionTest() {
        // Each property has its own length: opacity takes 6 frames and scale 3, so their ends
        // arrive separately. The late class waits 50 ms before its 50 ms change.
        UseSheet(R"(
            .box { opacity: 1; scale: 1; transition: opacity 100ms linear, scale 50ms linear; }
            .box.faded { opacity: 0; scale: 0.5; }
            .hint { translate: 0 0; transition: translate 50ms linear; }
            .hint.swing { translate: 100px 0; }
            .late { opacity: 1; transition: opacity 50ms linear 50ms; }
            .late.faded { opacity: 0; }
        )");
        box = AddChild(Root(), "box");
        box->AddClass("box");
        box->RegisterCallback<TransitionEndEvent>([this](TransitionEndEvent& e) {
            // The target check leaves out ends that belong to another element.
            if (e.Target() == box) ended.push_back(e.property);
        }).Forget();
        // The first frame resolves the resting style, which gives later class changes an old value
        // to start from.
        Frames();
    }
    VisualElement* box;
    std::vector<std::string> ended;
};

TEST_F(UiTransitionTest, AClassChangeAnimatesFromTheCurrentValueAndEndsOncePerProperty) {
    box->AddClass("faded");
    Frames();
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 1.f) << "starts where it was";
    Frames(3);
    EXPECT_NEAR(box->ResolvedStyle().opacity(), 1.f - 3 * kFrameMs / 100.f, 1e-4);
    // Scale needs 3 frames after the starting one and is done, while opacity is halfway.
    EXPECT_EQ(ended, std::vector<std::string>{"scale"});
    Frames(3);
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 0.f);
    EXPECT_EQ(ended, (std::vector<std::string>{"scale", "opacity"}));
    Frames(5);
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(panel.RunningTransitionCount(), 0u);
}

TEST_F(UiTransitionTest, ReversingMidwayStartsFromTheBlendedValue) {
    box->AddClass("faded");
    // One starting frame and three of progress bring opacity to 0.5.
    Frames(4);
    const float mid = box->ResolvedStyle().opacity();
    EXPECT_NEAR(mid, 0.5f, 1e-4);
    box->RemoveClass("faded");
    Frames();
    EXPECT_NEAR(box->ResolvedStyle().opacity(), mid, 1e-4);
    Frames(3);
    // The way back takes the full 100 ms again from the blended value: half of it leads from 0.5
    // to 0.75.
    EXPECT_NEAR(box->ResolvedStyle().opacity(), mid + (1.f - mid) * 0.5f, 1e-4);
    Frames(3);
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 1.f);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "opacity"), 1) << "the interrupted transition does not end";
}

TEST_F(UiTransitionTest, InlineChangesTransitionButValueAnimationsDoNot) {
    box->Style().SetOpacity(0.f);
    Frames(4);
    EXPECT_NEAR(box->ResolvedStyle().opacity(), 0.5f, 1e-4);
    Frames(3);
    // This starts a transition back to 1, which is still running when the animation below takes
    // over the property.
    box->Style().SetOpacity(1.f);
    Frames();
    box->AnimateOpacity(0.f, 50.f).Ease(Ease::Linear);
    Frames(3);
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 0.f) << "the animation drives the value directly";
    // Long enough for the 100 ms transition to have run out; had it survived the animation, it
    // would have pulled the value back towards 1.
    Frames(6);
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 0.f);
}

TEST_F(UiTransitionTest, DelayHoldsTheStartValue) {
    VisualElement* late = AddChild(Root());
    late->AddClass("late");
    Frames();
    late->AddClass("faded");
    Frames(3);  // 33 ms after the start
    EXPECT_FLOAT_EQ(late->ResolvedStyle().opacity(), 1.f);
    Frames(3);  // 83 ms
    // Six frames are five ticks after the start, about 83 ms. Less the 50 ms delay, 33 of 50 ms
    // have passed, which leaves about 0.33.
    EXPECT_NEAR(late->ResolvedStyle().opacity(), 1.f - (5 * kFrameMs - 50.f) / 50.f, 1e-3);
    Frames(1);  // 100 ms
    EXPECT_FLOAT_EQ(late->ResolvedStyle().opacity(), 0.f);
}

TEST_F(UiTransitionTest, ALoopingHintTogglesItsClassOnEachTransitionEnd) {
    VisualElement* hand = AddChild(Root(), "hand");
    hand->AddClass("hint");
    int toggles = 0;
    hand->RegisterCallback<TransitionEndEvent>([&](TransitionEndEvent&) {
        // Changing the class inside the end event changes translate again, so each end starts the
        // next swing.
        hand->ToggleClass("swing");
        ++toggles;
    }).Forget();
    Frames();
    hand->AddClass("swing");
    // 50 ms swings: one end every 3 frames.
    Frames(30);
    // Ten ends would fit into 30 frames, less one for the frame spent starting, so both counts are
    // accepted.
    EXPECT_GE(toggles, 9);
    EXPECT_LE(toggles, 10);
    EXPECT_GT(panel.RunningTransitionCount(), 0u) << "it keeps swinging";
}

}  // namespace
}  // namespace UiTest
