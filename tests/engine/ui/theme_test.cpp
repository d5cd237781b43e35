/*
 * Checks that swapping a theme sheet or a whole PanelSettings takes effect at the next update, and
 * how the panel's scale follows from screen size, reference resolution and match. Scale is screen
 * over reference, and the root's layout is the screen size divided by that scale.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Label.h"

namespace UiTest {
namespace {

class UiThemeTest : public UiFixture {};

TEST_F(UiThemeTest, SwappingTheThemeSheetRestylesAtTheNextUpdate) {
    auto portrait = StyleSheet::Parse(".title { color: #FF0000; font-size: 40px; } :root { --accent: #111111; }");
    auto landscape = StyleSheet::Parse(".title { color: #00FF00; font-size: 20px; }");
    panel.Settings()->SetThemeStyleSheet(portrait);
    auto* title = AddChild<Label>(Root(), "title");
    title->AddClass("title");
    // Same selector as the theme's rule, so specificity cannot decide; the document sheet's 30
    // beats the theme's 40, while the theme's colour still applies.
    UseSheet(".title { font-size: 30px; }");
    Frames();
    EXPECT_EQ(title->ResolvedStyle().color(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(title->ResolvedStyle().fontSize(), 30.f) << "document sheets win over the theme";
    EXPECT_EQ(title->ResolvedStyle().CustomColor("--accent"), Color::FromHex("#111111"));

    panel.Settings()->SetThemeStyleSheet(landscape);
    Frames();
    EXPECT_EQ(title->ResolvedStyle().color(), Color(0, 1, 0, 1));
    // The new theme does not define the accent, so the old value must not linger.
    EXPECT_EQ(title->ResolvedStyle().CustomColor("--accent"), Color::Clear());
}

TEST_F(UiThemeTest, SwappingPanelSettingsRescalesAndRestyles) {
    auto wide = std::make_shared<PanelSettings>("Landscape");
    wide->SetReferenceResolution({800.f, 600.f});
    wide->SetThemeStyleSheet(StyleSheet::Parse(".box { width: 50%; opacity: 0.5; }"));
    auto* box = AddChild(Root(), "box");
    box->AddClass("box");
    std::vector<RectF> rootGeometry;
    Root().RegisterCallback<GeometryChangedEvent>([&](GeometryChangedEvent& e) { rootGeometry.push_back(e.newRect); }).Forget();
    Frames();
    EXPECT_EQ(Root().Layout(), RectF(0, 0, 400, 300));
    // Drops the events of the first layout, so that the comparison below proves exactly one change
    // for the swap.
    rootGeometry.clear();

    panel.SetPanelSettings(wide);
    Frames();
    EXPECT_FLOAT_EQ(panel.Scale(), 0.5f) << "400 px over an 800 reference, matching width";
    EXPECT_EQ(Root().Layout(), RectF(0, 0, 800, 600));
    EXPECT_EQ(rootGeometry, std::vector<RectF>{RectF(0, 0, 800, 600)});
    EXPECT_FLOAT_EQ(box->ResolvedStyle().opacity(), 0.5f);
    // Half of the 800 panel units, not of the 400 screen pixels.
    EXPECT_FLOAT_EQ(box->Layout().w, 400.f);

    wide->SetMatch(1.f);
    Frames();
    EXPECT_FLOAT_EQ(panel.Scale(), 0.5f) << "300 over 600";
    // At 300 / 600 the height gives the same 0.5 as the width did. This size separates them: the
    // width would still give 0.5, the height gives 600 / 600 = 1.
    ui.SetScreenSize({400.f, 600.f});
    Frames();
    EXPECT_FLOAT_EQ(panel.Scale(), 1.f);
    // Screen y runs up from the bottom and panel y down from the top, so the screen's top edge is
    // panel y 0.
    EXPECT_EQ(panel.ScreenToPanel({100.f, 600.f}), Vector2(100.f, 0.f));

    wide->SetMatch(0.5f);
    // Width gives 1600 / 800 = 2 and height 300 / 600 = 0.5. Their geometric mean is 1, where a
    // plain average would give 1.25.
    ui.SetScreenSize({1600.f, 300.f});
    Frames();
    EXPECT_FLOAT_EQ(panel.Scale(), 1.f) << "the geometric mean of 2 and 0.5";
}

TEST_F(UiThemeTest, DefaultSettingsFollowTheReferenceResolution) {
    Panel standalone;
    standalone.SetScreenSize({540.f, 960.f});
    EXPECT_FLOAT_EQ(standalone.Scale(), 0.5f);
    // 540 / 0.5 and 960 / 0.5.
    EXPECT_EQ(standalone.Size(), Vector2(1080.f, 1920.f));
    EXPECT_EQ(standalone.PanelToScreen({1080.f, 1920.f}), Vector2(540.f, 0.f));
}

}  // namespace
}  // namespace UiTest
