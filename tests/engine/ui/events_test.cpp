/*
 * Drives one small panel with simulated pointer input and checks what its elements report back.
 * The fixture builds and lays out a few boxes for each test, and a click callback on the root
 * collects target names in clicks, so a test can see which element won unless a handler stopped
 * the event on its way up. Pointer input enters as panel coordinates, as screen pixels or through
 * the input system. New or restyled elements need a Frames call before they can be pressed,
 * because picking relies on their layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Toggle.h"

namespace UiTest {
namespace {

// In panel coordinates card covers 0 to 100 on both axes, with label at 10 to 40 and icon at 50 to
// 80 inside it. The overlay covers x 200 to 300, with inner at x 210 to 230.
class UiEventTest : public UiFixture {
protected:
    UiEventTest() {
        card = Box(Root(), "card", "left: 0; top: 0; width: 100px; height: 100px");
        label = Box(*card, "label", "left: 10px; top: 10px; width: 30px; height: 30px");
        label->SetPickingMode(PickingMode::Ignore);
        icon = Box(*card, "icon", "left: 50px; top: 50px; width: 30px; height: 30px");
        overlay = Box(Root(), "overlay", "left: 200px; top: 0; width: 100px; height: 100px");
        overlay->SetPickingMode(PickingMode::Ignore);
        inner = Box(*overlay, "inner", "left: 10px; top: 10px; width: 20px; height: 20px");
        under = Box(Root(), "under", "left: 0; top: 150px; width: 100px; height: 50px");
        // Added after under with the same rectangle, so it lies on top and only a pick that skips
        // it can reach under.
        disabled = Box(Root(), "disabled", "left: 0; top: 150px; width: 100px; height: 50px");
        disabled->SetEnabled(false);
        Root().RegisterCallback<ClickEvent>([this](ClickEvent& e) { clicks.push_back(e.Target()->Name()); }).Forget();
        Frames();
    }
    VisualElement* Box(VisualElement& parent, const char* name, const std::string& css) {
        VisualElement* e = AddChild(parent, name);
        e->Style().SetText("position: absolute; " + css);
        return e;
    }
    // Returns what the press reported, that is whether an element took it; the release adds
    // nothing to the result.
    bool Click(Vector2 at) {
        bool down = panel.PointerDownAt(at);
        panel.PointerUpAt(at);
        return down;
    }
    VisualElement *card, *label, *icon, *overlay, *inner, *under, *disabled;
    std::vector<std::string> clicks;
};

TEST_F(UiEventTest, PickingSkipsIgnoredAndDisabledElements) {
    struct Case {
        Vector2 at;
        const char* target;  // empty: nothing takes the press
    };
    const Case cases[] = {
        {{20, 20}, "card"},   // the label ignores the pointer: its parent takes it
        {{60, 60}, "icon"},
        {{205, 5}, ""},       // an ignoring overlay with nothing under it
        {{215, 15}, "inner"}, // children of an ignoring element still pick
        {{50, 175}, "under"}, // the disabled element on top is passed over
        {{350, 250}, ""},
    };
    for (const Case& c : cases) {
        clicks.clear();
        const bool taken = Click(c.at);
        EXPECT_EQ(taken, c.target[0] != 0) << c.at.x << "," << c.at.y;
        if (c.target[0]) EXPECT_EQ(clicks, std::vector<std::string>{c.target}) << c.at.x << "," << c.at.y;
        else EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(UiEventTest, EventsBubbleUntilStopped) {
    std::vector<std::string> seen;
    card->RegisterCallback<ClickEvent>([&](ClickEvent& e) { seen.push_back("card<-" + e.Target()->Name()); }).Forget();
    // This handle is kept, not forgotten, because Dispose needs it below to take the callback off
    // again.
    auto id = icon->RegisterCallback<ClickEvent>([&](ClickEvent& e) {
        seen.push_back("icon");
        EXPECT_EQ(e.CurrentTarget(), icon);
        // icon starts at x 50 in the panel, so a press at x 60 is 60 - 50 = 10 in its own space.
        EXPECT_NEAR(e.LocalPosition().x, 10.f, 1e-4);
        e.StopPropagation();
    });
    Click({60, 60});
    EXPECT_EQ(seen, std::vector<std::string>{"icon"});
    EXPECT_TRUE(clicks.empty()) << "stopped before the root";
    id.Dispose();
    seen.clear();
    Click({60, 60});
    EXPECT_EQ(seen, std::vector<std::string>{"card<-icon"});
}

TEST_F(UiEventTest, AClickNeedsPressAndReleaseOnTheSameElementOrItsAncestor) {
    panel.PointerDownAt({60, 60});
    // label ignores the pointer, so the release lands on card, the parent of the pressed icon.
    panel.PointerUpAt({20, 20});
    EXPECT_EQ(clicks, std::vector<std::string>{"card"}) << "the element holding both gets the click";
    clicks.clear();
    panel.PointerDownAt({60, 60});
    // Nothing is picked here, so no element holds both ends and even the root callback stays
    // silent.
    panel.PointerUpAt({350, 250});
    EXPECT_TRUE(clicks.empty());
    clicks.clear();
    panel.PointerDownAt({60, 60});
    icon->SetEnabled(false);
    // card is disabled as well, since with icon alone passed over the release would pick card,
    // which also holds the pressed element.
    card->SetEnabled(false);
    panel.PointerUpAt({60, 60});
    EXPECT_TRUE(clicks.empty()) << "no click on elements disabled while pressed";
}

TEST_F(UiEventTest, ScreenPixelsMapToThePanelWithYUp) {
    // Screen y counts up from the bottom of a panel 300 high, so 240 becomes 300 - 240 = 60 and
    // hits icon.
    EXPECT_TRUE(panel.DispatchPointerDown({60.f, 240.f}));
    panel.DispatchPointerUp({60.f, 240.f});
    EXPECT_EQ(clicks, std::vector<std::string>{"icon"});
    EXPECT_EQ(panel.ScreenToPanel({0.f, 300.f}), Vector2(0.f, 0.f));
    EXPECT_EQ(panel.PanelToScreen({400.f, 300.f}), Vector2(400.f, 0.f));
    clicks.clear();
    EXPECT_TRUE(ui.DispatchPointerDown({60.f, 240.f}));
    ui.DispatchPointerUp({60.f, 240.f});
    EXPECT_EQ(clicks, std::vector<std::string>{"icon"});
}

TEST_F(UiEventTest, EnterLeaveAndPointerStates) {
    std::vector<std::string> log;
    for (VisualElement* e : {card, icon}) {
        // e is captured by value because the loop variable changes; log is one shared list, so the
        // order across both elements can be checked.
        e->RegisterCallback<PointerEnterEvent>([&log, e](PointerEnterEvent&) { log.push_back("enter " + e->Name()); }).Forget();
        e->RegisterCallback<PointerLeaveEvent>([&log, e](PointerLeaveEvent&) { log.push_back("leave " + e->Name()); }).Forget();
    }
    panel.PointerMoveAt({60, 60});
    EXPECT_EQ(log, (std::vector<std::string>{"enter card", "enter icon"}));
    EXPECT_TRUE(icon->PseudoStates() & PseudoHover);
    EXPECT_TRUE(card->PseudoStates() & PseudoHover);
    log.clear();
    panel.PointerMoveAt({20, 20});
    // {20, 20} is still inside card, so card gets neither a leave nor a second enter.
    EXPECT_EQ(log, std::vector<std::string>{"leave icon"});
    panel.PointerDownAt({20, 20});
    EXPECT_TRUE(card->PseudoStates() & PseudoActive);
    panel.PointerUpAt({20, 20});
    EXPECT_FALSE(card->PseudoStates() & PseudoActive);
}

TEST_F(UiEventTest, ButtonsTogglesAndValueChanges) {
    auto* button = AddChild<Button>(Root(), "go");
    button->Style().SetText("position: absolute; left: 300px; top: 200px; width: 50px; height: 50px");
    int pressed = 0;
    button->clicked.Add([&] { ++pressed; }).Forget();
    auto* toggle = AddChild<Toggle>(Root(), "sound");
    toggle->Style().SetText("position: absolute; left: 300px; top: 100px; width: 50px; height: 50px");
    std::vector<std::pair<bool, bool>> changes;
    toggle->RegisterValueChangedCallback<bool>([&](ChangeEvent<bool>& e) {
        changes.emplace_back(e.previousValue, e.newValue);
    }).Forget();
    Frames();
    Click({320, 220});
    EXPECT_EQ(pressed, 1);
    Click({320, 120});
    EXPECT_TRUE(toggle->Value());
    toggle->SetValue(true);
    toggle->SetValueWithoutNotify(false);
    toggle->SetValue(true);
    // The click gives the first pair. Setting true again changes nothing, the reset to false is
    // silent, and the last call gives the second pair.
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));

    auto loose = std::make_shared<Toggle>("free");
    bool sent = false;
    loose->RegisterValueChangedCallback<bool>([&](ChangeEvent<bool>&) { sent = true; }).Forget();
    loose->SetValue(true);
    EXPECT_FALSE(sent) << "no change events outside a panel";
    EXPECT_TRUE(loose->PseudoStates() & PseudoChecked);

    auto* text = AddChild<Label>(Root());
    std::vector<std::string> texts;
    text->RegisterValueChangedCallback<std::string>([&](ChangeEvent<std::string>& e) {
        texts.push_back(e.previousValue + ">" + e.newValue);
    }).Forget();
    text->SetText("a");
    text->SetText("a");
    text->SetText("b");
    EXPECT_EQ(texts, (std::vector<std::string>{">a", "a>b"}));
}

TEST_F(UiEventTest, GeometryAttachAndDetach) {
    std::vector<RectF> geometry;
    icon->RegisterCallback<GeometryChangedEvent>([&](GeometryChangedEvent& e) {
        // An event adds the old rectangle and then the new, so after one event index 1 is the new
        // one.
        geometry.push_back(e.oldRect);
        geometry.push_back(e.newRect);
    }).Forget();
    Frames();
    EXPECT_TRUE(geometry.empty());
    icon->Style().SetWidth(Length::Px(40));
    Frames();
    EXPECT_EQ(geometry, (std::vector<RectF>{{50, 50, 30, 30}, {50, 50, 40, 30}}));
    geometry.clear();
    icon->Style().SetDisplay(Display::None);
    Frames();
    ASSERT_EQ(geometry.size(), 2u);
    EXPECT_EQ(geometry[1], RectF(0, 0, 0, 0)) << "a hidden element collapses to nothing";

    std::vector<std::string> log;
    auto fresh = VisualElement::Create();
    auto child = fresh->AddNew<VisualElement>();
    child->RegisterCallback<AttachToPanelEvent>([&](AttachToPanelEvent& e) {
        log.push_back(e.panel == &panel ? "attach" : "attach elsewhere");
    }).Forget();
    child->RegisterCallback<DetachFromPanelEvent>([&](DetachFromPanelEvent&) { log.push_back("detach"); }).Forget();
    // Only the top of the subtree is added, while the callbacks sit on its child, so attaching has
    // to reach descendants.
    Root().Add(fresh);
    EXPECT_EQ(child->GetPanel(), &panel);
    Root().Remove(fresh.get());
    EXPECT_EQ(child->GetPanel(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"attach", "detach"}));
}

TEST_F(UiEventTest, ScheduledCallbacksRunOnTheUIClockWhileInAPanel) {
    int once = 0, every = 0;
    card->ScheduleOnce([&] { ++once; }, 100);
    auto repeating = card->ScheduleEvery([&] { ++every; }, 50, 50);
    Time::SetTimeScale(0.f);
    Frames(5);
    EXPECT_EQ(once, 0);
    Frames(1);  // 100 ms
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 2) << "at 50 and 100 ms";
    // Six frames make 100 ms, so after these there have been 18 frames or 300 ms, and 300 / 50 = 6
    // runs.
    Frames(12);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 6);
    repeating->Remove();
    Frames(6);
    EXPECT_EQ(every, 6);

    int later = 0;
    auto moved = VisualElement::Create();
    moved->ScheduleOnce([&] { ++later; }, 50);
    Frames(6);
    EXPECT_EQ(later, 0) << "an element outside a panel waits";
    Root().Add(moved);
    // Three frames are 50 ms; the six frames spent outside the panel did not count.
    Frames(3);
    EXPECT_EQ(later, 1) << "counting starts when it joins the panel";

    int gone = 0;
    icon->ScheduleEvery([&] { ++gone; }, 20);
    Frames(2);
    const int before = gone;
    // Removing the parent takes icon out of the panel too. The next six frames are 100 ms, enough
    // for a 20 ms timer to run again if it were still alive.
    card->RemoveFromHierarchy();
    Frames(6);
    EXPECT_EQ(gone, before) << "leaving the panel ends the callbacks";
}

}  // namespace
}  // namespace UiTest

#include "input/InputSystem.h"

namespace UiTest {
namespace {

TEST_F(UiEventTest, PointerEventsComeFromTheInputSystem) {
    auto& input = app.GetService<InputSystem>();
    input.InjectPointerDown({60.f, 240.f});
    input.InjectPointerUp({60.f, 240.f});
    // Injected input waits for the next frame, so nothing has been clicked yet.
    EXPECT_TRUE(clicks.empty());
    Frames();
    EXPECT_EQ(clicks, std::vector<std::string>{"icon"});
}

}  // namespace
}  // namespace UiTest
