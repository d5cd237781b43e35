/*
 * Checks the style code from selector text to resolved values: matching, specificity, cascade
 * order, inheritance, custom properties, shorthands and error messages. The fixture tests share
 * one small element tree, add a sheet to it, and run Frames before reading ResolvedStyle, since a
 * changed class, state or inline value is read back only after an update. The plain tests call the
 * parsers directly, or style a panel of their own through Validate. Most expected values come from
 * several competing rules, so changing one rule in a sheet can change which rule a check proves.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/StyleParser.h"
#include "ui/StyleResolver.h"
#include "ui/Toggle.h"

namespace UiTest {
namespace {

// The title sits two levels below screen, with row between them, so the descendant and child
// combinators give different answers for it. The row gets no name and is reached through its class
// or the member pointer. No sheet is added here; each test brings its own.
class UiSelectorTest : public UiFixture {
protected:
    UiSelectorTest() {
        screen = AddChild(Root(), "screen");
        screen->AddClass("panel");
        play = AddChild<Button>(*screen, "play");
        play->AddClass("btn");
        play->AddClass("primary");
        row = AddChild(*screen);
        row->AddClass("row");
        title = AddChild<Label>(*row, "title");
        title->AddClass("text");
        title->AddClass("big");
    }
    // Held as the base type although play and title are created as a Button and a Label. Type
    // selectors still tell them apart, so matching does not go by the pointer's static type.
    VisualElement *screen, *play, *row, *title;
};

TEST_F(UiSelectorTest, MatchesByTypeClassNameAndCombinators) {
    struct Case {
        const char* selector;
        const char* element;
        bool match;
    };
    // Each row changes one thing against a neighbour. ".panel .big" matches title through its
    // grandparent, while ".panel > .big" fails because its parent is row. ".row .panel .text"
    // names the right ancestors in the wrong nesting order.
    const Case cases[] = {
        {"Label", "title", true},
        {"Button", "title", false},
        {"*", "title", true},
        {".btn", "play", true},
        {".btn.primary", "play", true},
        {".btn.secondary", "play", false},
        {"#play", "play", true},
        {"Button#play.primary", "play", true},
        {"Label#play", "play", false},
        {".panel .big", "title", true},
        {".panel > .big", "title", false},
        {".row > Label", "title", true},
        {"#screen > .row > #title", "title", true},
        {".panel > .row .text", "title", true},
        {".row .panel .text", "title", false},
        {".btn:hover", "play", false},
        {":root", "title", false},
    };
    for (const Case& c : cases) {
        VisualElement* e = Root().Q(c.element);
        // A misspelt element name in the table has to stop the test here, because the next line
        // dereferences the result.
        ASSERT_NE(e, nullptr) << c.element;
        EXPECT_EQ(StyleResolver::Matches(ParseSelector(c.selector), *e), c.match) << c.selector << " on " << c.element;
    }
    // The positive half of the ":root" row above: it holds for the panel's root element and not
    // for an element further down.
    EXPECT_TRUE(StyleResolver::Matches(ParseSelector(":root"), Root()));
}

// A name adds 10000, a class or pseudo-class 100, a type 1, and "*" and the combinators nothing.
// So "Label.a.b:hover" is 1 + 100 + 100 + 100 = 301, and "#n .a > Label" is 10000 + 100 + 1 =
// 10101.
TEST(UiSelectorSpecificity, CountsNamesClassesAndTypes) {
    struct Case {
        const char* selector;
        int specificity;
    };
    const Case cases[] = {
        {"Label", 1}, {".a", 100}, {"#n", 10000}, {"Label.a.b:hover", 301}, {"#n .a > Label", 10101}, {"*", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSelector(c.selector).specificity, c.specificity) << c.selector;
}

TEST_F(UiSelectorTest, CascadeUsesSpecificityThenSourceOrderAndInlineWins) {
    // For font-size, .big (100) beats both Label rules (1), although the second of them comes
    // later, giving 40. For color, #title (10000) beats .text.big (200) and Label, giving green.
    UseSheet(R"(
        Label { color: #ff0000; font-size: 20px; }
        .big { font-size: 40px; }
        Label { font-size: 30px; }
        #title { color: #00ff00; }
        .text.big { color: #0000ff; }
        .first { opacity: 0.2; }
        .second { opacity: 0.7; }
    )");
    // Added in the opposite order to the rules. Both rules weigh 100, so .second wins by its later
    // place in the sheet; if class order decided, the opacity would be 0.2.
    title->AddClass("second");
    title->AddClass("first");
    Frames();
    EXPECT_FLOAT_EQ(title->ResolvedStyle().fontSize(), 40.f);
    EXPECT_EQ(title->ResolvedStyle().color(), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(title->ResolvedStyle().opacity(), 0.7f) << "the later rule wins a tie, whatever the class order";

    // The inline colour has to beat #title, the most specific rule in the sheet.
    title->Style().SetText("font-size: 50px; color: #ffffff");
    Frames();
    EXPECT_FLOAT_EQ(title->ResolvedStyle().fontSize(), 50.f);
    EXPECT_EQ(title->ResolvedStyle().color(), Color::White());

    // Removes just the one inline property. The size returns to the 40 that .big gives, not to a
    // default.
    title->Style().Clear(PropertyId::FontSize);
    Frames();
    EXPECT_FLOAT_EQ(title->ResolvedStyle().fontSize(), 40.f) << "clearing an inline value hands it back to the sheets";
}

TEST_F(UiSelectorTest, PseudoClassesFollowElementState) {
    UseSheet(R"(
        .btn:disabled { opacity: 0.5; }
        .panel:disabled .text { opacity: 0.25; }
        Toggle:checked { opacity: 0.75; }
        .btn:hover { scale: 1.1; }
    )");
    auto* toggle = AddChild<Toggle>(*screen, "toggle");
    Frames();
    // The baseline: with nothing disabled, checked or hovered, none of the opacity rules may apply
    // yet.
    EXPECT_FLOAT_EQ(play->ResolvedStyle().opacity(), 1.f);
    EXPECT_FLOAT_EQ(toggle->ResolvedStyle().opacity(), 1.f);

    // Only screen is disabled, yet ".btn:disabled" must match play below it. The title gets its
    // 0.25 differently, through a selector whose pseudo-class sits on the ancestor. The toggle
    // still takes a value set from code while it lies under the disabled screen.
    screen->SetEnabled(false);
    toggle->SetValue(true);
    Frames();
    EXPECT_FLOAT_EQ(play->ResolvedStyle().opacity(), 0.5f) << "a disabled ancestor disables the subtree";
    EXPECT_FLOAT_EQ(title->ResolvedStyle().opacity(), 0.25f);
    EXPECT_FLOAT_EQ(toggle->ResolvedStyle().opacity(), 0.75f);
    screen->SetEnabled(true);
    Frames();
    EXPECT_FLOAT_EQ(play->ResolvedStyle().opacity(), 1.f);

    // Hover needs an area to hit, so the button gets a fixed size, and a frame has to lay it out
    // before its bounds are read.
    play->Style().SetWidth(Length::Px(100));
    play->Style().SetHeight(Length::Px(50));
    Frames();
    Vector2 centre = play->WorldBound().Center();
    panel.PointerMoveAt(centre);
    Frames();
    EXPECT_EQ(play->ResolvedStyle().scale, Vector2(1.1f, 1.1f));
    // Just inside the fixture's 400 by 300 root and off the button, so the hover must end and the
    // scale return to 1.
    panel.PointerMoveAt({399.f, 299.f});
    Frames();
    EXPECT_EQ(play->ResolvedStyle().scale, Vector2(1.f, 1.f));
}

TEST_F(UiSelectorTest, OnlyAPanelWithAncestorPseudoSelectorsRestylesWholeSubtreesOnAStateChange) {
    // The pseudo-class is on the matched element itself, so a hover can change that element's
    // match but no descendant's, and the flag stays false.
    UseSheet(".btn:hover { scale: 1.1; }");
    Frames();
    EXPECT_FALSE(panel.PseudoInAncestorsSeen());
    Panel other;
    // Here the hover state of the card decides the style of the label below it, so a state change
    // on one element has to restyle others.
    other.Root().AddStyleSheet(StyleSheet::Parse(".card:hover .label { opacity: 0.5; }", "card.css"));
    auto* card = other.Root().AddNew<VisualElement>();
    card->AddClass("card");
    card->Style().SetWidth(Length::Px(100));
    card->Style().SetHeight(Length::Px(50));
    auto* label = card->AddNew<VisualElement>();
    label->AddClass("label");
    ui.AddPanel(other);
    Frames();
    EXPECT_TRUE(other.PseudoInAncestorsSeen());
    EXPECT_FALSE(panel.PseudoInAncestorsSeen()) << "what one panel's sheets hold does not change another's";
    // The flag alone proves little; this checks that the label really is restyled when the pointer
    // enters its parent.
    other.PointerMoveAt(card->WorldBound().Center());
    Frames();
    EXPECT_FLOAT_EQ(label->ResolvedStyle().opacity(), 0.5f);
    // The second panel is a local of this test, so it is taken out again before it is destroyed.
    ui.RemovePanel(other);
}

TEST_F(UiSelectorTest, InheritanceAndCustomProperties) {
    // The accent set on the root reaches play by inheritance and is read there through var(). No
    // rule defines --missing, so the border takes the fallback written after the comma.
    UseSheet(R"(
        :root { --accent: #ff8800; }
        .panel { color: #336699; font-size: 18px; }
        .btn { background-color: var(--accent); border-color: var(--missing, #010203); }
        .row { --track-color: rgba(255, 0, 0, 0.5); }
    )");
    Frames();
    EXPECT_EQ(title->ResolvedStyle().color(), Color::FromHex("#336699")) << "colour inherits";
    EXPECT_FLOAT_EQ(title->ResolvedStyle().fontSize(), 18.f);
    EXPECT_FLOAT_EQ(play->ResolvedStyle().opacity(), 1.f) << "opacity does not inherit";
    EXPECT_EQ(play->ResolvedStyle().backgroundColor(), Color::FromHex("#ff8800"));
    // One side stands for the whole border-color shorthand.
    EXPECT_EQ(play->ResolvedStyle().ColorOf(PropertyId::BorderTopColor), Color::FromHex("#010203"));
    Color c;
    EXPECT_TRUE(title->ResolvedStyle().TryGetCustomColor("--track-color", c));
    EXPECT_EQ(c, Color(1, 0, 0, 0.5f));
    // The row that sets --track-color is a sibling of play and the parent of title, so only title
    // sees it. TryGetCustomColor reports the absence through its result, while CustomColor returns
    // a transparent colour instead.
    EXPECT_FALSE(play->ResolvedStyle().TryGetCustomColor("--track-color", c)) << "custom properties inherit downwards only";
    EXPECT_EQ(play->ResolvedStyle().CustomColor("--track-color"), Color::Clear()) << "an absent colour is transparent";
}

TEST_F(UiSelectorTest, CustomStyleResolvedFiresWhenCustomPropertiesChange) {
    UseSheet(".ring { --progress-color: #FF0000; } .ring.done { --progress-color: #00FF00; --track-color: #000; }");
    VisualElement* ring = AddChild(Root(), "ring");
    int resolved = 0;
    Color progress, track;
    // Reads the colours inside the callback, which checks that the new values are already in place
    // when the event arrives. The callback stays registered after Forget, as the later counts
    // show.
    ring->RegisterCallback<CustomStyleResolvedEvent>([&](CustomStyleResolvedEvent&) {
        ++resolved;
        progress = ring->ResolvedStyle().CustomColor("--progress-color");
        track = ring->ResolvedStyle().CustomColor("--track-color");
    }).Forget();
    VisualElement* plain = AddChild(Root(), "plain");
    int plainResolved = 0;
    plain->RegisterCallback<CustomStyleResolvedEvent>([&](CustomStyleResolvedEvent&) { ++plainResolved; }).Forget();
    // The class comes after the registration, so the first time the properties appear is counted
    // too.
    ring->AddClass("ring");
    Frames();
    EXPECT_EQ(resolved, 1);
    EXPECT_EQ(progress, Color(1, 0, 0, 1));
    EXPECT_EQ(track, Color::Clear());
    // Opacity is no custom property, so this restyle must not raise the event, even over two
    // frames.
    ring->Style().SetOpacity(0.5f);
    Frames(2);
    EXPECT_EQ(resolved, 1) << "a restyle that leaves the custom properties alone";
    // Two properties change in this step, --progress-color from red to green and --track-color
    // from absent to black, yet they arrive in one event.
    ring->AddClass("done");
    Frames();
    EXPECT_EQ(resolved, 2);
    EXPECT_EQ(progress, Color(0, 1, 0, 1));
    EXPECT_EQ(track, Color::Black());
    EXPECT_EQ(plainResolved, 0) << "no custom properties, no event";
}

TEST(UiStyleSheetParse, ExpandsShorthands) {
    auto sheet = StyleSheet::Parse(R"(
        .a {
            margin: 1px 2px 3px 4px;
            padding: 5px 10px;
            border-radius: 6px;
            border-width: 2px;
            flex: 1;
            transition: opacity 0.3s ease-out-bounce 100ms, scale 200ms;
            text-align: middle-center;
            font-weight: bold;
            tint: #808080;
            background-image: url("coin");
            transform-origin: left top;
            rotate: 0.25turn;
        }
    )");
    // No fixture here: Validate brings the panel's styles up to date without running frames.
    Panel p;
    auto* e = p.Root().AddNew<VisualElement>();
    e->AddClass("a");
    p.Root().AddStyleSheet(sheet);
    p.Validate();
    const ComputedStyle& s = e->ResolvedStyle();
    // Four margin values go top, right, bottom, left. Two padding values give the vertical sides
    // first, then the horizontal ones.
    EXPECT_EQ(s.LengthOf(PropertyId::MarginTop), Length::Px(1));
    EXPECT_EQ(s.LengthOf(PropertyId::MarginRight), Length::Px(2));
    EXPECT_EQ(s.LengthOf(PropertyId::MarginBottom), Length::Px(3));
    EXPECT_EQ(s.LengthOf(PropertyId::MarginLeft), Length::Px(4));
    EXPECT_EQ(s.LengthOf(PropertyId::PaddingTop), Length::Px(5));
    EXPECT_EQ(s.LengthOf(PropertyId::PaddingLeft), Length::Px(10));
    EXPECT_FLOAT_EQ(s.Number(PropertyId::BorderBottomLeftRadius), 6.f);
    EXPECT_FLOAT_EQ(s.borderRightWidth(), 2.f);
    // A single flex number sets the grow factor, and also shrink to 1 and the basis to 0%.
    EXPECT_FLOAT_EQ(s.flexGrow(), 1.f);
    EXPECT_FLOAT_EQ(s.flexShrink(), 1.f);
    EXPECT_EQ(s.LengthOf(PropertyId::FlexBasis), Length::Percent(0));
    // The transition lists run in parallel, with one index for each comma-separated entry. In the
    // first entry the first time, 0.3s, is the duration and the second, 100ms, the delay of 0.1
    // seconds. The size is asserted because the lines below index into the lists.
    ASSERT_EQ(s.transitions->properties.size(), 2u);
    EXPECT_EQ(s.transitions->properties[1], "scale");
    EXPECT_FLOAT_EQ(s.transitions->durations[0], 0.3f);
    EXPECT_FLOAT_EQ(s.transitions->durations[1], 0.2f);
    EXPECT_EQ(s.transitions->eases[0], Ease::OutBounce);
    EXPECT_FLOAT_EQ(s.transitions->delays[0], 0.1f);
    // The one value "middle-center" is split into a vertical and a horizontal alignment.
    EXPECT_EQ(s.textAlign(), HorizontalAlign::Center);
    EXPECT_EQ(s.verticalAlign(), VerticalAlign::Middle);
    EXPECT_TRUE(s.bold());
    EXPECT_EQ(s.backgroundTint(), Color::FromHex("#808080"));
    EXPECT_EQ(s.backgroundImage.sprite, "coin");
    EXPECT_EQ(s.origin[0], Length::Percent(0));
    // Angles resolve to degrees: 0.25 of a turn is 0.25 * 360 = 90.
    EXPECT_FLOAT_EQ(s.rotate(), 90.f);
}

TEST(UiStyleSheetParse, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* css;
        const char* fragment;
    };
    const Case cases[] = {
        {"Label {\n  color: #zz;\n}", "hud.css:2: invalid value '#zz' for color"},
        {"\n.a { width: 10px;", "hud.css:2: unclosed block"},
        {".a > { }", "hud.css:1:"},
        {"\n\nLabel:hovr { }", "hud.css:3: unknown pseudo-class ':hovr'"},
        {".a { width 10px; }", "hud.css:1: expected 'property: value'"},
        {".a { opacity: 1 } }", "hud.css:1: unexpected '}'"},
    };
    for (const Case& c : cases) {
        try {
            StyleSheet::Parse(c.css, "hud.css");
            // Reached only when Parse returns normally, so accepting bad input fails the test.
            ADD_FAILURE() << "no error for " << c.css;
        } catch (const StyleSheetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(UiStyleSheetParse, UnknownPropertiesAreReportedAndSkipped) {
    // Has to exist before Parse runs in order to catch the warning.
    LogCapture log;
    auto sheet = StyleSheet::Parse(".a {\n  text-shadow: 2px 2px #000;\n  opacity: 0.5;\n}", "x.css");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "x.css:2: unknown property 'text-shadow'"));
    // Unlike the errors above, an unknown property does not throw: the rule stays and keeps its
    // other declaration, opacity.
    ASSERT_EQ(sheet->Rules().size(), 1u);
    EXPECT_EQ(sheet->Rules()[0].declarations.size(), 1u);
}

TEST(UiStyleValues, ParseColoursLengthsAndTimes) {
    Color c;
    EXPECT_TRUE(ParseColor("#F00", c));
    EXPECT_EQ(c, Color(1, 0, 0, 1));
    EXPECT_TRUE(ParseColor("#00ff0080", c));
    // The last two digits are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(c.a, 128 / 255.f, 1e-6);
    EXPECT_TRUE(ParseColor("rgba(0, 0, 255, 0.25)", c));
    EXPECT_EQ(c, Color(0, 0, 1, 0.25f));
    EXPECT_TRUE(ParseColor("transparent", c));
    EXPECT_EQ(c, Color::Clear());
    // Five digits fit none of the hex forms used in these tests, which have three, six or eight.
    EXPECT_FALSE(ParseColor("#12345", c));
    Length l;
    EXPECT_TRUE(ParseLength("50%", l));
    EXPECT_EQ(l, Length::Percent(50));
    // A sign and a leading point without a digit are both accepted.
    EXPECT_TRUE(ParseLength("-.5px", l));
    EXPECT_EQ(l, Length::Px(-0.5f));
    EXPECT_FALSE(ParseLength("10em", l));
    float t;
    EXPECT_TRUE(ParseTime("250ms", t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    // A time needs its unit, since a bare 2 could mean seconds or milliseconds.
    EXPECT_FALSE(ParseTime("2", t));
}

}  // namespace
}  // namespace UiTest
