/*
 * Drives the booted main menu with taps and direct view calls, and checks what follows in labels,
 * style classes, haptics, scenes and the save file. A test seeds the save first if it needs one,
 * because the boot reads it, then opens the menu and works through the mediator's views. Frames
 * must be stepped between an action and a check that depends on resolved styles, animations or a
 * finished write. Haptic counts add up from the opening of the menu until a test clears them, so
 * expected totals include the opening's own feedback.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/PlayerProgressData.h"
#include "Quoril/DataSave/SettingsData.h"
#include "Quoril/DataSave/TutorialData.h"
#include "Quoril/UI/Components/SlideToggle.h"
#include "Scripts/GamePlay/Controllers/MapVisualController.h"
#include "Scripts/GamePlay/Controllers/TutorialController.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/MainMenuUIMediator.h"
#include "Scripts/GamePlay/UI/MainMenuView/HomeView.h"
#include "Scripts/GamePlay/UI/MainMenuView/MainPopUpView.h"
#include "Scripts/GamePlay/UI/MainMenuView/MenuBarController.h"
#include "Scripts/GamePlay/UI/MainMenuView/OptionBarView.h"
#include "Scripts/GamePlay/UI/MainMenuView/SettingsView.h"
#include "Scripts/GamePlay/UI/MainMenuView/UpgradeView.h"
#include "game/boot/BootFixture.h"
#include "game/menu/MenuFixture.h"
#include "haptics/Haptics.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InlineStyle.h"
#include "ui/Label.h"

using Engine::HapticPreset;
using Engine::UI::Display;
using Engine::UI::PickingMode;
using Engine::UI::Visibility;
using Gameplay::UI::MainMenuUIMediator;
using Gameplay::UI::MainMenuViews::MenuBarController;

// Two of five levels open: the menu opens on the higher one; the pages past it are locked and
// the one after the last level is "New", which adds no level to the save.
TEST_F(MenuFixture, TheLevelSelectPagesThroughOpenLockedAndNewPages) {
    // The saved Level is 0 here, yet page 1 is expected first: the opening page follows the
    // highest open entry in LevelInfos and not the saved choice.
    SeedSave(R"({"Level":0,"LevelInfos":[{"Level":0,"IsOpen":true},{"Level":1,"IsOpen":true}]})");
    OpenMenu();
    auto* home = menu->HomeView();
    ASSERT_EQ(home->MapCount(), 5);
    // Pages count from zero and the level label from one, so page 1 reads "2". The last three
    // flags say whether Play is usable and which arrows are visible.
    struct Page {
        int page;
        const char* level;
        const char* name;
        const char* mapClass;
        bool open, back, next;
    };
    // Steps one frame before checking, because Visible reads the style as the last pass resolved
    // it and would otherwise see the previous page's arrows.
    auto expectPage = [&](const Page& p) {
        SCOPED_TRACE(p.page);
        Frames(1);
        EXPECT_EQ(home->CurrentPage(), p.page);
        EXPECT_EQ(home->LevelLabel()->Text(), p.level);
        EXPECT_EQ(home->LevelNameLabel()->Text(), p.name);
        EXPECT_TRUE(home->Map()->HasClass(p.mapClass));
        // Counts "map--not" and "map--0" to "map--4" together. A class left over from the previous
        // page would make the sum 2, which the check for the expected class alone would not
        // notice.
        int mapClasses = home->Map()->HasClass("map--not") ? 1 : 0;
        for (int i = 0; i < 5; ++i) mapClasses += home->Map()->HasClass("map--" + std::to_string(i)) ? 1 : 0;
        EXPECT_EQ(mapClasses, 1);
        EXPECT_EQ(home->PlayButton()->EnabledSelf(), p.open);
        EXPECT_EQ(home->PlayButton()->GetPickingMode(), p.open ? PickingMode::Position : PickingMode::Ignore);
        EXPECT_EQ(Displayed(home->LockIcon()), !p.open);
        EXPECT_EQ(Visible(home->BackButton()), p.back);
        EXPECT_EQ(Visible(home->NextButton()), p.next);
    };
    EXPECT_FALSE(home->IsHidden());
    expectPage({1, "2", "Coral Reef", "map--1", true, true, true});
    Tap(*home->NextButton());
    expectPage({2, "3", "Kelp Forest", "map--2", false, true, true});
    // Calls the handler directly, from page 2 through 3 and 4 to 5, with no frame between the
    // calls, so paging must not depend on a style pass.
    for (int i = 0; i < 3; ++i) home->OnNext();
    expectPage({5, "6", "New", "map--not", false, true, false});
    home->OnNext();
    EXPECT_EQ(home->CurrentPage(), 5) << "nothing lies past the New page";
    for (const auto& info : Root().Resolve<Quoril::DataSave::PlayerProgressData>().LevelInfos)
        EXPECT_LT(info.Level, 5) << "the New page is no level of the save";
    // Five steps lead from page 5 to page 0; the sixth must leave it there.
    for (int i = 0; i < 6; ++i) home->OnBack();
    expectPage({0, "1", "Sunny Shore", "map--0", true, false, true});
}

TEST_F(MenuFixture, AFreshSaveOpensOnThePlayableFirstLevel) {
    OpenMenu();
    auto* home = menu->HomeView();
    EXPECT_EQ(home->CurrentPage(), 0);
    EXPECT_TRUE(home->PlayButton()->EnabledSelf());
    EXPECT_FALSE(Displayed(home->LockIcon()));
}

// From the first tap on Play nothing starts a second save or load: not a second tap, not an
// arrow or the home tab turning the button back on.
TEST_F(MenuFixture, PlaySavesTheChosenLevelOnceAndLoadsTheLevelOnce) {
    // This save opens the menu on page 1, so the step back below makes page 0 the chosen level.
    SeedSave(R"({"Level":0,"LevelInfos":[{"Level":0,"IsOpen":true},{"Level":1,"IsOpen":true}]})");
    OpenMenu();
    auto* home = menu->HomeView();
    home->OnBack();
    // Drops the feedback from opening and paging, so that the later count covers Play only.
    Haptics().Clear();
    Tap(*home->PlayButton());
    EXPECT_TRUE(home->IsLoading());
    // A direct call bypasses the disabled button, so the view itself has to refuse the repeat. The
    // two arrow calls end on page 0 again, an open level whose button would be enabled if nothing
    // were loading.
    home->OnPlay();
    home->OnNext();
    home->OnBack();
    EXPECT_FALSE(home->PlayButton()->EnabledSelf()) << "the arrows keep the button off while loading";
    home->OnPlay();
    // One tap and two direct calls ask for Play three times, but just the first may be felt.
    EXPECT_EQ(Haptics().Count(HapticPreset::HeavyImpact), 1u);
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    // Keeps the scene's address and compares it after 90 more frames, which gives a second load
    // time to replace the scene.
    Engine::Scene* level = &app.Scenes().ActiveScene();
    Frames(90);
    EXPECT_EQ(&app.Scenes().ActiveScene(), level) << "one load only";
    EXPECT_EQ(Root().Resolve<Quoril::DataSave::PlayerProgressData>().Level, 0);
    EXPECT_NE(ReadFile(SaveFile()).find("\"Level\":0"), std::string::npos);
}

// The third tab does nothing; the other two move the active class and play the selection
// preset, which also plays once when the menu opens.
TEST_F(MenuFixture, TheTabBarMarksOneActiveTabAndSwitchesScreens) {
    OpenMenu();
    MenuBarController* bar = menu->MenuBar();
    // Joins the names of all tabs that carry the active class. Comparing with "home " therefore
    // also proves that no other tab is marked: two active tabs would give "home upgrade ".
    auto active = [&] {
        std::string which;
        if (bar->HomeButton()->HasClass(MenuBarController::ActiveBtnClass)) which += "home ";
        if (bar->UpgradeButton()->HasClass(MenuBarController::ActiveBtnClass)) which += "upgrade ";
        if (bar->ShopButton()->HasClass(MenuBarController::ActiveBtnClass)) which += "third ";
        return which;
    };
    EXPECT_EQ(Haptics().Count(HapticPreset::Selection), 1u);
    EXPECT_EQ(active(), "home ");
    // The button that opens the upgrade screen is the element named "menu__shop-button" in the
    // document, so the accessor and the element name differ.
    EXPECT_EQ(bar->UpgradeButton()->Name(), "menu__shop-button");
    EXPECT_FALSE(menu->HomeView()->IsHidden());
    EXPECT_TRUE(menu->UpgradeView()->IsHidden());
    EXPECT_TRUE(menu->PopUpView()->IsHidden());

    Tap(*bar->ShopButton());
    EXPECT_EQ(active(), "home ");
    EXPECT_EQ(Haptics().Count(HapticPreset::Selection), 1u) << "the third tab does nothing";

    Tap(*bar->UpgradeButton());
    EXPECT_EQ(active(), "upgrade ");
    EXPECT_TRUE(menu->HomeView()->IsHidden());
    EXPECT_FALSE(menu->UpgradeView()->IsHidden());
    Tap(*bar->HomeButton());
    EXPECT_EQ(active(), "home ");
    EXPECT_FALSE(menu->HomeView()->IsHidden());
    EXPECT_TRUE(menu->UpgradeView()->IsHidden());
    // One selection from the opening, one from the upgrade tab and one from the return to home
    // make 3; the tap on the third tab adds none.
    EXPECT_EQ(Haptics().Count(HapticPreset::Selection), 3u);
}

// The switches start from the save (a change from the document's value is felt like a tap);
// taps write the flags, which the next save stores; switching vibration off is silent.
TEST_F(MenuFixture, TheSettingsSwitchesFollowTheSaveAndAreWrittenToIt) {
    // The extra sections start with a comma because SeedSave appends them directly behind the
    // progress object. The flags are inverted against the switches: IsCloseSound true means that
    // the sound switch is off.
    SeedSave(R"({"Level":0,"LevelInfos":[]})",
             R"(,"<SettingsData>k__BackingField":{"IsCloseVibration":false,"IsCloseSound":true},)"
             R"("<PlayerResourceData>k__BackingField":{"CoinCount":1500.7})");
    OpenMenu();
    auto* settings = menu->SettingsView();
    auto& data = Root().Resolve<Quoril::DataSave::SettingsData>();
    EXPECT_TRUE(settings->VibrationToggle()->IsOn());
    EXPECT_FALSE(settings->SoundToggle()->IsOn());
    EXPECT_EQ(Haptics().Count(HapticPreset::SoftImpact), 1u) << "the sound switch moved from the document's value";
    EXPECT_TRUE(data.IsCloseSound);
    // 1500.7 coins are shortened to thousands with one decimal.
    EXPECT_EQ(menu->OptionBarView()->CoinLabel()->Text(), "1.5k");

    EXPECT_TRUE(settings->IsHidden());
    Tap(*menu->OptionBarView()->SettingsButton());
    // Gives the page time to finish opening before its state is read and its switches are tapped.
    Frames(30);
    EXPECT_FALSE(settings->IsHidden());
    Haptics().Clear();
    Tap(*settings->VibrationToggle());
    EXPECT_TRUE(data.IsCloseVibration);
    EXPECT_EQ(Haptics().Count(HapticPreset::SoftImpact), 0u);
    // Vibration is off at this point, so this tap is silent too. Only the next one, which turns
    // vibration on again, is felt, and that makes the total of 1 below.
    Tap(*settings->SoundToggle());
    EXPECT_FALSE(data.IsCloseSound);
    Tap(*settings->VibrationToggle());
    EXPECT_FALSE(data.IsCloseVibration);
    EXPECT_EQ(Haptics().Count(HapticPreset::SoftImpact), 1u);
    // Leaves vibration off in memory while the file still says on, so the two checks of the file
    // can tell an early write from the requested one.
    Tap(*settings->VibrationToggle());
    Tap(*settings->CloseButton());
    Frames(30);
    EXPECT_TRUE(settings->IsHidden());
    EXPECT_EQ(ReadFile(SaveFile()).find("\"IsCloseVibration\":true"), std::string::npos) << "the page never saves";

    SaveNow();
    const std::string saved = ReadFile(SaveFile());
    // Matches both flags as one piece of text, so it depends on the key order and on JSON written
    // without spaces.
    EXPECT_NE(saved.find("\"IsCloseVibration\":true,\"IsCloseSound\":false"), std::string::npos) << saved;
}

// Step one points at Play, step two at the upgrade tab on a later visit; a completion before
// the pulse began leaves none running; a finished tutorial never shows again.
TEST_F(MenuFixture, TheTutorialPointsAtPlayThenAtTheUpgradeTabAndThenNeverAgain) {
    // Skips the usual 20 frames, because Play has to complete the first step before the pulse's
    // 0.2 s delay has passed.
    OpenMenu(false);
    auto& tutorial = Root().Resolve<Gameplay::TutorialController>();
    auto& data = Root().Resolve<Quoril::DataSave::TutorialData>();
    auto* highlight = menu->RootElement()->Q("TutorialBackground");
    EXPECT_TRUE(Displayed(highlight));
    // Completing a step that is not the current one returns a finished task and leaves the index
    // at 0.
    auto notCurrent = tutorial.TutorialTypeCompleted(Gameplay::TutorialType::UpgradeBarBtn);
    EXPECT_TRUE(notCurrent.IsDone());
    EXPECT_EQ(tutorial.CurrentIndex(), 0) << "not the current step";
    // Called directly because taps do not reach the menu until the settings page's initial hide
    // has ended, and this test did not wait for that.
    menu->HomeView()->OnPlay();
    EXPECT_FALSE(Displayed(highlight));
    EXPECT_EQ(data.Section, 1);
    EXPECT_FALSE(data.IsCompleted);
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    EXPECT_FALSE(tutorial.IsPulsing()) << "completed within the pulse's first 0.2 s";
    EXPECT_NE(ReadFile(SaveFile()).find("\"IsCompleted\":false,\"Section\":1"), std::string::npos);

    BackToMenu();
    // BackToMenu loads the scene again and finds its new mediator, so the highlight is looked up
    // anew instead of through the earlier pointer.
    highlight = menu->RootElement()->Q("TutorialBackground");
    EXPECT_TRUE(Displayed(highlight));
    // Together with the 20 frames in BackToMenu this outlasts the delay, so the pulse is running
    // when the tap has to stop it.
    Frames(30);
    EXPECT_TRUE(tutorial.IsPulsing());
    Tap(*menu->MenuBar()->UpgradeButton());
    EXPECT_FALSE(tutorial.IsPulsing());
    EXPECT_TRUE(data.IsCompleted);
    // Each of these frames first waits for the save writer to be idle, so the file is complete
    // when it is read.
    Frames(3);
    EXPECT_NE(ReadFile(SaveFile()).find("\"IsCompleted\":true,\"Section\":2"), std::string::npos);

    BackToMenu();
    Frames(30);
    // Displayed counts an element without an inline display value as shown, so the resolved style
    // is read here.
    EXPECT_EQ(menu->RootElement()->Q("TutorialBackground")->ResolvedStyle().display(), Display::None);
    EXPECT_FALSE(tutorial.IsPulsing());
}

// The map's camera and models are on once the level select shows; each page shows its level's
// model (the New page the last one), plays the open effect, and the camera's picture reaches the
// map with something drawn in it.
TEST_F(MenuFixture, EachPageShowsItsLevelsModelOnTheMap) {
    SeedSave(R"({"Level":0,"LevelInfos":[{"Level":0,"IsOpen":true}]})");
    OpenMenu();
    auto* home = menu->HomeView();
    auto* map = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::MapVisualController>();
    ASSERT_TRUE(map && map->camera.Get() && map->model.Get() && map->openParticle.Get());
    ASSERT_EQ(map->levelVisuals.size(), 5u);
    EXPECT_TRUE(map->camera.Get()->IsActiveAndEnabled());
    // Gives the index of the one active model, or -1 when none or several are active, so a model
    // left on from the previous page fails the check.
    auto shown = [&] {
        int active = -1, count = 0;
        for (size_t i = 0; i < map->levelVisuals.size(); ++i)
            if (map->levelVisuals[i].Get()->ActiveSelf()) active = static_cast<int>(i), ++count;
        return count == 1 ? active : -1;
    };
    for (int page : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(page);
        while (home->CurrentPage() < page) home->OnNext();
        Frames(2);
        // There are six pages but five models: page 5 gives min(5, 4) = 4 and keeps the last
        // level's model.
        EXPECT_EQ(shown(), std::min(page, 4));
        // The effect may have stopped playing while its particles are still alive, so either state
        // counts.
        EXPECT_TRUE(map->openParticle.Get()->IsPlaying() || map->openParticle.Get()->ParticleCount() > 0);
    }
    auto* picture = home->Map()->Q<Engine::UI::Image>("MapModel");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Texture(), map->Texture());
    // Rendering is wanted for this one frame only, whose pixels are read below.
    app.SetRenderWanted(true);
    Frames(1);
    app.SetRenderWanted(false);
    const Engine::Image& pixels = map->Texture()->GetImage();
    int drawn = 0;
    // Samples every fourth pixel in both directions and counts those more than half opaque. Each
    // sample stands for a block of 16 pixels, so the limit of 50 means roughly 800 drawn pixels.
    for (int y = 0; y < pixels.Height(); y += 4)
        for (int x = 0; x < pixels.Width(); x += 4) drawn += pixels.GetPixel(x, y).a > 0.5f ? 1 : 0;
    EXPECT_GT(drawn, 50) << "the model is drawn into the map's picture";
}
