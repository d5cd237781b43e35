/*
 * Checks how the screens choose between portrait and landscape and how a theme change reaches a
 * document's panel settings and style sheet. A resize changes the layout's geometry, the media
 * query turns that into an aspect ratio and announces it through a shared event, and the theme
 * manager answers by switching to the entry of that name. The tests follow this path both as a
 * whole, by resizing and stepping frames, and in pieces, by calling the static helpers or raising
 * the event directly. They also check that a document's settings are never changed through another
 * document's theme.
 */
#include "BootScreensFixture.h"
#include "Quoril/AssetLoader/AspectController.h"
#include "Quoril/UI/Scripts/MediaQuery.h"
#include "Quoril/UI/Scripts/MediaQueryEvents.h"
#include "Quoril/UI/Scripts/ThemeManager.h"
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"
#include "ui/PanelSettings.h"
#include "ui/UIAssets.h"
#include "ui/UIDocument.h"
#include "ui/UIEvents.h"

namespace {

using Quoril::AssetLoader::AspectController;
using Quoril::UI::MediaAspectRatio;
using Quoril::UI::MediaQuery;
using Quoril::UI::ThemeManager;

class Themes : public BootScreens {
protected:
    // The document is found through the theme manager on the same object, which singles out the
    // themed one. The main menu must be active, since neither lookup is checked for null.
    Engine::UI::UIDocument& MenuDocument() {
        auto* mediator = Active().FindComponent<ThemeManager>();
        return *mediator->gameObject().GetComponent<Engine::UI::UIDocument>();
    }
    std::string SettingsName(Engine::UI::UIDocument& document) { return document.GetPanelSettings()->Name(); }
    // A resize takes effect as frames run, so the tests step a few before they look at the result.
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) app.Step();
    }
};

TEST(MediaQueryClass, LandscapeFromAWidthOfOnePointTwoHeights) {
    struct Case {
        float width, height;
        MediaAspectRatio expected;
    };
    // The limit itself counts as landscape: 1200 / 1000 is exactly 1.2, while 1199 / 1000 falls
    // just below it. A height of zero gives Undefined instead of a division.
    for (const Case& c : {Case{1920, 1080, MediaAspectRatio::Landscape}, Case{1200, 1000, MediaAspectRatio::Landscape},
                          Case{1199, 1000, MediaAspectRatio::Portrait}, Case{1080, 1920, MediaAspectRatio::Portrait},
                          Case{1080, 1080, MediaAspectRatio::Portrait}, Case{1080, 0, MediaAspectRatio::Undefined}})
        EXPECT_EQ(MediaQuery::CalculateAspectRatio(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(ThemeNames, TheSuffixStartsAtTheLastDelimiter) {
    // The delimiter is part of the suffix, so the suffix can be appended to a new base name as it
    // is. A name without the delimiter has an empty suffix.
    EXPECT_EQ(ThemeManager::GetSuffix("Portrait--Dark", "--"), "--Dark");
    EXPECT_EQ(ThemeManager::GetSuffix("Landscape--Dark--Blue", "--"), "--Blue");
    EXPECT_EQ(ThemeManager::GetSuffix("Portrait", "--"), "");
    EXPECT_EQ(ThemeManager::GetSuffix("", "--"), "");
}

TEST_F(Themes, TheDownloadScreenTakesThePortraitOrLandscapeFormOfTheScreen) {
    // The size is set before the boot, so the screen has to pick its form when it opens and not
    // only on a later resize.
    Resize(1080, 1920);
    Boot();
    ASSERT_TRUE(RunUntilScene("AssetLoader", 200));
    auto* root = Active().FindComponent<AspectController>()->gameObject().GetComponent<Engine::UI::UIDocument>();
    auto* ui = root->RootVisualElement();
    auto form = [&] {
        // The element name is spelled as the layout spells it. Each pair of checks demands exactly
        // one of the two classes, so a switch that adds the new class but leaves the old one
        // fails.
        const bool landscape = ui->Q("bacground")->HasClass("background-landscape");
        EXPECT_NE(landscape, ui->Q("bacground")->HasClass("background-portrait"));
        EXPECT_EQ(landscape, ui->Q("Icon")->HasClass("icon-landscape"));
        EXPECT_NE(landscape, ui->Q("Icon")->HasClass("icon-portrait"));
        EXPECT_EQ(landscape, ui->Q("LoaderContainer")->HasClass("loader-container-landscape"));
        EXPECT_NE(landscape, ui->Q("LoaderContainer")->HasClass("loader-container-portrait"));
        EXPECT_EQ(SettingsName(*root), landscape ? "AssetLoaderLandscape.panel.json" : "AssetLoaderPortrait.panel.json");
        return landscape ? "landscape" : "portrait";
    };
    EXPECT_STREQ(form(), "portrait");
    Resize(1920, 1080);
    Frames();
    EXPECT_STREQ(form(), "landscape");
    Resize(1080, 1080);
    Frames();
    EXPECT_STREQ(form(), "portrait") << "a square screen is portrait";
}

TEST_F(Themes, TheMainMenuSwitchesThemeAsTheWindowIsResizedAndOnlyItsOwnDocumentChanges) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    Frames();
    auto* themes = Active().FindComponent<ThemeManager>();
    Engine::UI::UIDocument& menu = MenuDocument();
    // This document belongs to an object resolved from the root scope, not to the menu scene, and
    // serves as the one that must stay untouched.
    auto* overlay = Engine::LifetimeScope::Root()->Resolver().Resolve<GamePlay::LoaderMediator>().gameObject()
                        .GetComponent<Engine::UI::UIDocument>();
    // The pointer is kept so that the later check can tell the same settings object from an equal
    // copy.
    const auto overlaySettings = overlay->GetPanelSettings();
    EXPECT_EQ(themes->CurrentTheme(), "Portrait");
    EXPECT_EQ(SettingsName(menu), "MenuPortrait.panel.json");
    EXPECT_EQ(menu.GetPanelSettings()->ThemeStyleSheet(), nullptr);

    Resize(960, 540);
    Frames();
    EXPECT_EQ(themes->CurrentTheme(), "Landscape");
    EXPECT_EQ(SettingsName(menu), "MenuLandscape.panel.json");
    // Sheets are compared by pointer, so this also expects loading the same path again to return
    // the same sheet.
    EXPECT_EQ(menu.GetPanelSettings()->ThemeStyleSheet(),
              Engine::UI::UIAssets::Current().LoadStyleSheet("ui/themes/MenuLandscape.css"));
    // The landscape panel keeps the portrait height: the tab bar is a centred column, not the full width.
    Engine::UI::VisualElement* tabBar = menu.RootVisualElement()->QClass("menu-bar");
    ASSERT_NE(tabBar, nullptr);
    // A full-width bar would start at 0. Starting at 30 percent, a centred column fills the middle
    // 40 percent: a 16:9 panel 1920 high is about 3413 wide, so the bar begins near 1024.
    EXPECT_NEAR(tabBar->WorldBound().x, menu.GetPanel().Size().x * 0.3f, 1.f);
    EXPECT_FLOAT_EQ(menu.GetPanel().Size().y, 1920.f);
    EXPECT_EQ(overlay->GetPanelSettings(), overlaySettings);
    EXPECT_EQ(overlaySettings->ThemeStyleSheet(), nullptr);

    // A theme applied again changes nothing, so its geometry change does not come round again.
    int announced = 0;
    auto listener = Quoril::UI::MediaQueryEvents::Current().AspectRatioUpdated.Add([&](MediaAspectRatio) { ++announced; });
    Frames(20);
    EXPECT_EQ(announced, 0);
    // Removed before the next resize, which is announced again and is not meant to be counted.
    listener.Dispose();

    Resize(540, 960);
    Frames();
    EXPECT_EQ(themes->CurrentTheme(), "Portrait");
    EXPECT_EQ(SettingsName(menu), "MenuPortrait.panel.json");
}

TEST_F(Themes, ASwitchKeepsTheThemesSuffixAndAnUnknownThemeOnlyRenamesTheCurrentOne) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    Engine::GameObject* holder = Active().CreateObject("DarkThemes");
    auto& document = holder->AddComponent<Engine::UI::UIDocument>();
    document.LoadSource("ui/Splash.xml");
    const auto ownSettings = document.GetPanelSettings();
    // The object is inactive while the manager is added and filled in, so the manager is enabled
    // only once its document and entries are in place.
    holder->SetActive(false);
    auto& themes = holder->AddComponent<ThemeManager>();
    themes.document = &document;
    // Each entry holds a name, a style sheet and panel settings, and the last two may be empty.
    // One entry here has only settings and the other only a sheet, so both ways of applying a
    // theme are used.
    themes.themeSettings = {{"Portrait--Dark", "", "ui/themes/MenuPortrait.panel.json"},
                            {"Landscape--Dark", "ui/themes/MenuLandscape.css", ""}};
    holder->SetActive(true);
    EXPECT_EQ(themes.CurrentTheme(), "Portrait--Dark");

    // The handler is called directly. It joins the new ratio's name to the current theme's suffix,
    // so "Portrait--Dark" becomes "Landscape--Dark".
    themes.OnAspectRatioUpdated(MediaAspectRatio::Landscape);
    EXPECT_EQ(themes.CurrentTheme(), "Landscape--Dark");
    // An entry without panel settings restyles a copy of the document's own, never the shared ones.
    EXPECT_NE(document.GetPanelSettings(), ownSettings);
    EXPECT_EQ(ownSettings->ThemeStyleSheet(), nullptr);
    const auto landscape = document.GetPanelSettings();
    EXPECT_NE(landscape->ThemeStyleSheet(), nullptr);

    // No entry has this name, so the document keeps its settings. The suffix still survives in the
    // new name, which lets the next switch find "Portrait--Dark" again.
    themes.OnAspectRatioUpdated(MediaAspectRatio::Undefined);
    EXPECT_EQ(themes.CurrentTheme(), "Undefined--Dark");
    EXPECT_EQ(document.GetPanelSettings(), landscape);

    themes.OnAspectRatioUpdated(MediaAspectRatio::Portrait);
    EXPECT_EQ(themes.CurrentTheme(), "Portrait--Dark");
    EXPECT_EQ(SettingsName(document), "MenuPortrait.panel.json");

    // Disabled, it no longer follows the media query.
    themes.SetEnabled(false);
    // Raised through the event and not by a direct call, because disabling only has to stop the
    // manager from listening.
    Quoril::UI::MediaQueryEvents::Current().AspectRatioUpdated.Invoke(MediaAspectRatio::Landscape);
    EXPECT_EQ(themes.CurrentTheme(), "Portrait--Dark");
}

TEST_F(Themes, TheMediaQueryAnnouncesOnceAtEnableAndOncePerGeometryChangeHoweverOftenEnabled) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    Frames();
    auto* query = Active().FindComponent<MediaQuery>();
    std::vector<MediaAspectRatio> heard;
    auto listener = Quoril::UI::MediaQueryEvents::Current().AspectRatioUpdated.Add(
        [&](MediaAspectRatio r) { heard.push_back(r); });
    // Switching off and on several times would pile up handlers if disabling did not remove them,
    // and the count after the resize would show it.
    for (int i = 0; i < 3; ++i) {
        query->SetEnabled(false);
        query->SetEnabled(true);
    }
    EXPECT_TRUE(heard.empty()) << "nothing changed since the last query";
    int geometryChanges = 0;
    auto geometry = query->document->RootVisualElement()->RegisterCallback<Engine::UI::GeometryChangedEvent>(
        [&](Engine::UI::GeometryChangedEvent&) { ++geometryChanges; });
    Resize(960, 540);
    Frames();
    // With no geometry change, both sides of the next comparison would be empty and it would prove
    // nothing.
    ASSERT_GT(geometryChanges, 0);
    // Exactly one announcement per change is expected: two changes must give two entries, where a
    // leftover handler would give more.
    EXPECT_EQ(heard, std::vector<MediaAspectRatio>(static_cast<size_t>(geometryChanges), MediaAspectRatio::Landscape));

    heard.clear();
    query->SetEnabled(false);
    Resize(540, 960);
    Frames();
    EXPECT_TRUE(heard.empty()) << "a disabled query hears no geometry change";
    query->SetEnabled(true);
    // On being enabled again, the query compares the size with the one it last saw, so a change
    // missed while disabled is announced once.
    EXPECT_EQ(heard, std::vector<MediaAspectRatio>{MediaAspectRatio::Portrait});
    EXPECT_EQ(query->CurrentResolution(), (Engine::Vector2{540.f, 960.f}));
}

}  // namespace
