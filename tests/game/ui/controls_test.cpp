/*
 * Checks three UI controls in a headless panel: a progress ring, an on/off toggle and a box that
 * pads itself to a fixed ratio. The tests clone markup into the panel, find the elements by name,
 * change them and read back texts, classes, draw commands, layout or log messages. Painting and
 * layout are read after frames have run; Load runs one itself, while later changes need a call to
 * Frames. The toggle's value, class and text are read straight after a call, since they change
 * within it. Some tests add a style sheet before the markup to see which source of a colour wins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quoril/UI/Components/AspectRatioElement.h"
#include "Quoril/UI/Components/RadialProgress.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "UiControlsFixture.h"
#include "ui/Painter2D.h"
#include "ui/StyleParser.h"
#include "ui/StyleSheet.h"
#include "ui/UIAssets.h"

namespace UiControlsTest {
namespace {

using namespace Engine::UI;

class RadialProgressTest : public UiControlsFixture {};

TEST_F(RadialProgressTest, RingAndLabelShowTheValueWithinZeroToHundred) {
    Load(R"(<RadialProgress name="ring" style="width: 200px; height: 200px"/>)");
    auto* ring = Root().Q<RadialProgress>("ring");
    ASSERT_NE(ring, nullptr);
    // The value in percent, the label it must give and the arc in degrees, which is 3.6 times the
    // value after limiting it to 0 to 100.
    struct Case {
        float progress;
        const char* label;
        float sweep;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The label rounds halves to the even number, so 45.5 gives 46 but 44.5 gives 44 and 0.5 gives
    // 0. The arc uses the unrounded value: 99.5 reads "100%" yet sweeps only 358.2 degrees. Values
    // outside the range end at its limits, and NaN counts as zero.
    for (const Case& c : {Case{25.f, "25%", 90.f}, Case{0.f, "0%", 0.f}, Case{45.5f, "46%", 163.8f},
                          Case{44.5f, "44%", 160.2f}, Case{99.5f, "100%", 358.2f}, Case{0.5f, "0%", 1.8f},
                          Case{100.f, "100%", 360.f}, Case{120.f, "100%", 360.f}, Case{-3.f, "0%", 0.f},
                          Case{-250.f, "0%", 0.f}, Case{nan, "0%", 0.f}}) {
        SCOPED_TRACE(c.progress);
        ring->SetProgress(c.progress);
        // The ring has to be painted again before its commands are read.
        Frames();
        // NaN is not equal even to itself, so it needs a check of its own.
        if (std::isnan(c.progress)) EXPECT_TRUE(std::isnan(ring->Progress())) << "stored unchanged";
        else EXPECT_EQ(ring->Progress(), c.progress) << "stored unchanged";
        EXPECT_EQ(ring->LabelElement()->Text(), c.label);
        const auto& commands = ring->Painting()->Commands();
        // The track is drawn first and the progress arc over it. Both are there even at zero,
        // where the second arc has no sweep.
        ASSERT_EQ(commands.size(), 2u);
        ASSERT_EQ(commands[0].arcs.size(), 1u);
        EXPECT_FLOAT_EQ(commands[0].arcs[0].sweepDegrees, 360.f) << "the whole track";
        ASSERT_EQ(commands[1].arcs.size(), 1u);
        EXPECT_FLOAT_EQ(commands[1].arcs[0].startDegrees, -90.f) << "from the top";
        // Compared with a tolerance, as products such as 45.5 times 3.6 are not exact in float.
        EXPECT_NEAR(commands[1].arcs[0].sweepDegrees, c.sweep, 1e-3f);
        EXPECT_FLOAT_EQ(commands[1].arcs[0].radius, 100.f) << "half the width";
        EXPECT_FLOAT_EQ(commands[1].lineWidth, 10.f);
        // Butt ends add nothing beyond the arc, so the ring does not look further along than its
        // value.
        EXPECT_EQ(commands[1].cap, LineCap::Butt);
    }
}

TEST_F(RadialProgressTest, MarkupSetsLabelAndColoursAndSheetsOverrideOnlyWhatTheyDefine) {
    // Defines the progress colour alone and matches by class, so of the three rings only "styled"
    // is affected.
    Root().AddStyleSheet(StyleSheet::Parse(".cooldown { --progress-color: #FFC83D; }", "ring.css"));
    Load(R"(<RadialProgress name="plain" progress="25" style="width: 100px; height: 100px"/>)"
         R"(<RadialProgress name="labelled" width="true" track-color="#1E2A3A" progress-color="#7CFF6B")"
         R"(  progress="60" style="width: 100px; height: 100px"/>)"
         R"(<RadialProgress name="styled" class="cooldown" track-color="#1E2A3A" progress-color="#7CFF6B")"
         R"(  style="width: 100px; height: 100px"/>)");
    auto* plain = Root().Q<RadialProgress>("plain");
    auto* labelled = Root().Q<RadialProgress>("labelled");
    auto* styled = Root().Q<RadialProgress>("styled");
    ASSERT_TRUE(plain && labelled && styled);

    EXPECT_TRUE(plain->HasClass("radial-progress"));
    Label* label = plain->Q<Label>("radial-progress__label");
    // The label found by name must be the very object the accessor returns, not a second one.
    ASSERT_EQ(label, plain->LabelElement());
    EXPECT_TRUE(label->HasClass("radial-progress__label"));
    EXPECT_EQ(label->Text(), "25%");
    EXPECT_EQ(label->ResolvedStyle().display(), Display::None) << "hidden unless \"width\" is true";
    // With neither markup nor sheet naming a colour, the track is black and the progress red.
    EXPECT_EQ(plain->TrackColor(), Engine::Color(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(plain->ProgressColor(), Engine::Color(1.f, 0.f, 0.f, 1.f));

    EXPECT_EQ(labelled->LabelElement()->ResolvedStyle().display(), Display::Flex);
    EXPECT_EQ(labelled->LabelElement()->Text(), "60%");
    Engine::Color navy, green;
    // The expected colours come from the engine's own parser, which spares the test hand-converted
    // channel values.
    ASSERT_TRUE(ParseColor("#1E2A3A", navy) && ParseColor("#7CFF6B", green));
    EXPECT_EQ(labelled->TrackColor(), navy);
    EXPECT_EQ(labelled->ProgressColor(), green);
    // The painted colours are checked besides the getters, since a colour could be stored
    // correctly and still not reach the drawing.
    EXPECT_EQ(labelled->Painting()->Commands()[0].color, navy);
    EXPECT_EQ(labelled->Painting()->Commands()[1].color, green);

    // The sheet gives only the progress colour: the track keeps the markup's.
    Engine::Color gold;
    ASSERT_TRUE(ParseColor("#FFC83D", gold));
    EXPECT_EQ(styled->ProgressColor(), gold);
    EXPECT_EQ(styled->TrackColor(), navy);
    EXPECT_EQ(styled->Painting()->Commands()[0].color, navy);
    EXPECT_EQ(styled->Painting()->Commands()[1].color, gold);
}

// Adds counters for value-change events. GoogleTest builds a new fixture for each test, so they
// start at zero.
class SlideToggleTest : public UiControlsFixture {
protected:
    // Counts the value-change events that reach the toggle's parent, with their last values.
    void Listen(VisualElement& e) {
        // Registered on the element passed in, so an event sent by a toggle inside it counts only
        // if it travels up to that parent.
        e.RegisterValueChangedCallback<bool>([this](ChangeEvent<bool>& ev) {
            ++changes;
            lastOld = ev.previousValue;
            lastNew = ev.newValue;
        }).Forget();
    }
    int changes = 0;
    bool lastOld = false, lastNew = false;
};

TEST_F(SlideToggleTest, PartsNamesAndClassesFollowTheValue) {
    Load(R"(<VisualElement name="holder"><SlideToggle name="plain"/><SlideToggle name="on" IsOn="true"/></VisualElement>)");
    auto* plain = Root().Q<SlideToggle>("plain");
    auto* on = Root().Q<SlideToggle>("on");
    ASSERT_TRUE(plain && on);
    EXPECT_TRUE(plain->HasClass("slide-toggle"));
    EXPECT_TRUE(plain->HasClass("bool-field"));
    EXPECT_FALSE(plain->Value());
    EXPECT_FALSE(plain->IsOn());
    EXPECT_EQ(plain->StateLabel()->Text(), "Off");
    EXPECT_FALSE(plain->InputElement()->HasClass("slide-toggle__input--checked"));
    // Names, classes and child order are pinned down here because style sheets and queries find
    // the parts by them. Renaming one would leave its rules without a match.
    EXPECT_EQ(plain->Q("SlideToggleLabel"), plain->LabelElement());
    EXPECT_TRUE(plain->LabelElement()->HasClass("slide-toggle__label"));
    EXPECT_TRUE(plain->InputElement()->HasClass("slide-toggle__input"));
    EXPECT_EQ(plain->ChildAt(plain->ChildCount() - 1), plain->InputElement()) << "the input is the last child";
    // The input holds exactly the knob and the state label, in this order.
    ASSERT_EQ(plain->InputElement()->ChildCount(), 2u);
    EXPECT_EQ(plain->InputElement()->ChildAt(0), plain->Knob());
    EXPECT_TRUE(plain->Knob()->HasClass("slide-toggle__input-knob"));
    EXPECT_EQ(plain->InputElement()->ChildAt(1), plain->StateLabel());
    EXPECT_EQ(plain->StateLabel()->Name(), "label_2");
    EXPECT_TRUE(plain->StateLabel()->HasClass("slide-toggle__state-label"));

    // The markup attribute alone must bring value, text and class into line, without a click or a
    // call.
    EXPECT_TRUE(on->Value());
    EXPECT_EQ(on->StateLabel()->Text(), "On");
    EXPECT_TRUE(on->InputElement()->HasClass("slide-toggle__input--checked"));
}

TEST_F(SlideToggleTest, ValueChangesSendOneEventAndIsOnNeverDoes) {
    Load(R"(<VisualElement name="holder"><SlideToggle name="toggle"/></VisualElement>)");
    auto* toggle = Root().Q<SlideToggle>("toggle");
    ASSERT_NE(toggle, nullptr);
    // Listens on the parent, so each count below also proves that the event leaves the toggle.
    Listen(*Root().Q("holder"));

    // No frame runs before the checks: the event, the class and the text all follow within the
    // call.
    toggle->SetValue(true);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(lastOld);
    EXPECT_TRUE(lastNew);
    EXPECT_TRUE(toggle->InputElement()->HasClass("slide-toggle__input--checked"));
    EXPECT_EQ(toggle->StateLabel()->Text(), "On");
    toggle->SetValue(true);
    EXPECT_EQ(changes, 1) << "the same value again sends nothing";

    // Silent towards listeners only; the class and the text must still follow the value.
    toggle->SetIsOn(false);
    EXPECT_EQ(changes, 1) << "IsOn sets without notifying";
    EXPECT_FALSE(toggle->Value());
    EXPECT_FALSE(toggle->InputElement()->HasClass("slide-toggle__input--checked"));
    EXPECT_EQ(toggle->StateLabel()->Text(), "Off");

    // The toggle is off here, and the label keeps the old "Off" because the new texts are not
    // applied to the current state.
    toggle->SetOnLabel("Yes");
    toggle->SetOffLabel("No");
    EXPECT_EQ(toggle->StateLabel()->Text(), "Off") << "new texts show from the next change";
    // Goes from off to on and notifies as SetValue does, which raises the count from 1 to 2 and
    // brings up the new text.
    toggle->ToggleValue();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(toggle->StateLabel()->Text(), "Yes");
}

TEST_F(SlideToggleTest, AClickFlipsTheRealStateAndStopsAtTheToggle) {
    // The fixed size gives the click a real area to hit, as no style sheet is loaded here.
    Load(R"(<VisualElement name="holder"><SlideToggle name="toggle" IsOn="true")"
         R"(  style="width: 300px; height: 100px"/></VisualElement>)");
    auto* toggle = Root().Q<SlideToggle>("toggle");
    auto* holder = Root().Q("holder");
    ASSERT_TRUE(toggle && holder);
    // Two listeners tell the cases apart: the click must stop at the toggle, while the toggle's
    // own change event must still be sent.
    int holderClicks = 0;
    holder->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++holderClicks; }).Forget();
    int toggleChanges = 0;
    toggle->RegisterValueChangedCallback<bool>([&](ChangeEvent<bool>&) { ++toggleChanges; }).Forget();

    ClickOn(*toggle);
    EXPECT_FALSE(toggle->Value());
    EXPECT_FALSE(toggle->IsOn()) << "IsOn reads the state a click left";
    EXPECT_EQ(toggle->StateLabel()->Text(), "Off");
    EXPECT_EQ(toggleChanges, 1);
    EXPECT_EQ(holderClicks, 0) << "the click does not reach the toggle's parents";

    // The markup set IsOn to true and the click then turned the toggle off. A comparison with the
    // last value set through IsOn would find true equal to true and leave the toggle off.
    toggle->SetIsOn(true);
    EXPECT_TRUE(toggle->Value()) << "IsOn compares with the real state, not the one it last set";
    EXPECT_EQ(toggleChanges, 1);
    // Two clicks go from on to off and back to on, each with its event, so the count rises from 1
    // to 3.
    ClickOn(*toggle);
    ClickOn(*toggle);
    EXPECT_TRUE(toggle->Value());
    EXPECT_EQ(toggleChanges, 3);
}

TEST_F(SlideToggleTest, TheSharedSheetSlidesTheKnobWithTheValue) {
    Root().AddStyleSheet(UIAssets::Current().LoadStyleSheet("ui/UIControls.css"));
    Load(R"(<SlideToggle name="toggle" label="Sound"/><RadialProgress name="ring" progress="40"/>)");
    auto* toggle = Root().Q<SlideToggle>("toggle");
    ASSERT_NE(toggle, nullptr);
    // Read while the toggle is still off, as the starting point the slide is measured from.
    const float offX = toggle->Knob()->WorldBound().x;
    toggle->SetValue(true);
    // Gives the knob time to travel; after a single frame it could still be on its way.
    Frames(30);
    EXPECT_GT(toggle->Knob()->WorldBound().x, offX + 50.f) << "the knob slides to the other end";
    // Tests only that the green channel is strong, so the exact shade in the sheet may change.
    EXPECT_GT(toggle->InputElement()->ResolvedStyle().backgroundColor().g, 0.7f) << "green while on";
    auto* ring = Root().Q<RadialProgress>("ring");
    // The ring's markup names no colour, so gold can only come from the shared sheet.
    Engine::Color gold;
    ASSERT_TRUE(ParseColor("#FFC83D", gold));
    EXPECT_EQ(ring->ProgressColor(), gold);
    // Neither the sheet nor the markup may cause a warning or an error anywhere in the test.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0u);
}

class AspectRatioTest : public UiControlsFixture {};

TEST_F(AspectRatioTest, PadsTheLongSidesToKeepTheRatio) {
    // The size of the box and the padding expected on each side of it, in pixels.
    struct Case {
        float w, h;
        float horizontal, vertical;
    };
    // A 400 x 200 box fits 355.556 x 200 at 16:9, which leaves 44.444, or 22.222 a side. At 160 x
    // 200 the content is 90 high, leaving 110, or 55 above and below. The 178 x 100 box is only
    // about 0.1 a side off the ratio and gets no padding at all.
    for (const Case& c : {Case{400.f, 200.f, 22.222f, 0.f}, Case{160.f, 200.f, 0.f, 55.f}, Case{178.f, 100.f, 0.f, 0.f}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // Takes out the box of the previous case, so the query by name finds the new one.
        Root().Clear();
        Load(R"(<AspectRatioElement name="box" width="16" height="9"><VisualElement name="content" style="flex-grow: 1"/></AspectRatioElement>)");
        auto* box = Root().Q<AspectRatioElement>("box");
        ASSERT_NE(box, nullptr);
        box->Style().SetWidth(Length::Px(c.w));
        box->Style().SetHeight(Length::Px(c.h));
        // The padding depends on the size of the box and changes the layout in turn, so one frame
        // may not be enough.
        Frames(2);
        const Engine::RectF content = box->ContentRect();
        EXPECT_NEAR(content.x, c.horizontal, 0.01f);
        // The content's rectangle is relative to the box, so the right-hand padding is what
        // remains of the box's width.
        EXPECT_NEAR(c.w - content.Right(), c.horizontal, 0.01f);
        EXPECT_NEAR(content.y, c.vertical, 0.01f);
        EXPECT_NEAR(c.h - content.Bottom(), c.vertical, 0.01f);
        // A box without padding keeps its own ratio, so only padded ones are held to 16:9.
        if (c.horizontal > 0.f || c.vertical > 0.f) {
            EXPECT_NEAR(content.w / content.h, 16.f / 9.f, 0.01f);
        }
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(AspectRatioTest, AnInvalidRatioClearsThePaddingAndSaysSo) {
    // Leaves out the width. The padding of 22.222 below shows that 16 is used in its place.
    Load(R"(<AspectRatioElement name="box" height="9" style="width: 400px; height: 200px"/>)");
    auto* box = Root().Q<AspectRatioElement>("box");
    ASSERT_NE(box, nullptr);
    // Makes sure there is padding to begin with; otherwise the zeros further down would prove
    // nothing.
    EXPECT_NEAR(box->ContentRect().x, 22.222f, 0.01f);
    log.Clear();
    // Only the width becomes zero; the height stays 9, as the message must report.
    box->SetRatioWidth(0);
    Frames(2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "[AspectRatio] Invalid width:0 or height:9"));
    EXPECT_EQ(box->ContentRect().x, 0.f);
    EXPECT_EQ(box->ContentRect().y, 0.f);

    // The same invalid ratio, this time from markup. The height is left out, and the message must
    // name its default of 9.
    Root().Clear();
    log.Clear();
    Load(R"(<AspectRatioElement name="bad" width="0" style="width: 400px; height: 200px"/>)");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "[AspectRatio] Invalid width:0 or height:9"));
    EXPECT_EQ(Root().Q<AspectRatioElement>("bad")->ContentRect().x, 0.f);
}

}  // namespace
}  // namespace UiControlsTest
