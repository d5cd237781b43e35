/*
 * Plays a started level's in-game screens and checks what they show and what they do to time,
 * touch input and haptics. A test starts level 0 through the fixture, reaches a view through the
 * mediator, acts by calling the view or the hub or by injecting a pointer, and steps frames where
 * the effect needs time. The hub carries values to the option bar, while the menu works through
 * the global time scale. Frame counts matter throughout: the menu stops time only after its show,
 * so a check made too early sees the game still running.
 */
#include "ScreensFixture.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Quoril/DataSave/SettingsData.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Controllers/VfxHelperData.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/UI/InGameView/CooldownView.h"
#include "Scripts/GamePlay/UI/InGameView/OptionBarView.h"
#include "Scripts/GamePlay/UI/InGameView/SettingsView.h"
#include "Scripts/GamePlay/UI/InGameView/SwipeView.h"
#include "haptics/Haptics.h"
#include "ui/Button.h"
#include "ui/Label.h"

using Engine::HapticPreset;
using Gameplay::UI::InGameView::OptionBarView;

namespace {

// An element with no scale set counts as 1, so a bar that was never written reads as full, not
// empty.
float ScaleX(const Engine::UI::VisualElement* e) { return e->Style().GetScale().value_or(Engine::Vector2{1.f, 1.f}).x; }

}  // namespace

TEST_F(ScreensFixture, TheOptionBarFollowsTheHubAndCountsAPerkForEachWholeBar) {
    // The save has to be seeded before the level starts: the first check expects the label to show
    // the saved 1234 as "1.2k" with no coin event sent by the test.
    SeedSave(1234.f);
    StartLevel(0);
    OptionBarView* bar = mediator->OptionBarView();
    auto& hub = Level().Resolve<Gameplay::SO::Bindings>();
    EXPECT_EQ(bar->CoinLabel()->Text(), "1.2k") << "the saved coins at the start";
    EXPECT_EQ(bar->PerkCountLabel()->Text(), "1");
    EXPECT_FALSE(bar->WaveInfoLabel()->Text().empty());

    struct Case {
        float progress;
        int count;
    };
    // The cases run in order on one running count that starts at 1. 0.99 adds nothing, 1.0 makes
    // it 2, 0.5 leaves it, 2.3 makes it 3 (one perk for the update, not two) and 0 takes nothing
    // back. Reordering the cases changes the expected counts.
    for (Case c : {Case{0.99f, 1}, Case{1.0f, 2}, Case{0.5f, 2}, Case{2.3f, 3}, Case{0.f, 3}}) {
        hub.UpdatePerkProgress(c.progress);
        EXPECT_EQ(bar->PerkCount(), c.count) << c.progress;
        EXPECT_EQ(bar->PerkCountLabel()->Text(), std::to_string(c.count)) << c.progress;
        EXPECT_FLOAT_EQ(ScaleX(bar->PerkProgressBar()), c.progress) << "not clamped";
    }
    for (float p : {0.f, 1.f, 1.5f}) {
        hub.UpdateLevelProgress(p);
        EXPECT_FLOAT_EQ(ScaleX(bar->LevelProgressBar()), p);
    }
    hub.UpdateWaveInfo("Wave 2/3");
    EXPECT_EQ(bar->WaveInfoLabel()->Text(), "Wave 2/3");
    // A count below a thousand is written out in full, unlike the "1.2k" at the start.
    hub.UpdateCoinCount(999);
    EXPECT_EQ(bar->CoinLabel()->Text(), "999");
    Frames(2);
    EXPECT_TRUE(bar->CoinIcon()->RunningAnimation(Engine::UI::AnimatedProperty::Scale)) << "the icon pulses";

    // Three frames in, the tokens' targets are the icons' world points: the coin at the top right,
    // the experience at the top of the band's left half.
    auto& vfx = Level().Resolve<Gameplay::Controllers::VfxHelperData>();
    EXPECT_GT(vfx.targetPosition.x, 2.f);
    EXPECT_GT(vfx.targetPosition.y, 7.f);
    EXPECT_GT(vfx.xpTargetPosition.y, 6.f);
    EXPECT_FLOAT_EQ(vfx.targetPosition.z, 0.f);

    // Once the level is gone, the hub's events reach nobody.
    ASSERT_TRUE(Level().Resolve<Gameplay::SO::Bindings>().OnChangedPerkProgress.HasListeners());
    // Resolved from the root scope and before the load, so the reference can still be read once
    // the level's own scope is gone. The assertion above shows that a listener existed, so its
    // absence later means something.
    auto& rootHub = Root().Resolve<Gameplay::SO::Bindings>();
    app.Scenes().LoadScene("MainMenu", Engine::SceneSource::Content);
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    EXPECT_FALSE(rootHub.OnChangedPerkProgress.HasListeners());
    EXPECT_FALSE(rootHub.OnWaveInfoChanged.HasListeners());
}

TEST_F(ScreensFixture, TheCooldownBarFillsAsTheCooldownEndsAndTheSwipeHintSwingsWhileShown) {
    StartLevel(0);
    auto* cooldown = mediator->CooldownView();
    // The tool drives the panel and the hint as well (its start-up shows the hint); here the
    // test alone drives them.
    auto* tool = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::ClawController>();
    ASSERT_TRUE(tool);
    tool->InjectViews(nullptr, nullptr);
    // Lets the transitions begun at start-up run out, so the hidden state checked next is a
    // settled one.
    Frames(20);
    EXPECT_TRUE(cooldown->IsHidden());
    cooldown->Show();
    // The argument is the percentage of the cooldown still to run, and the bar shows the rest: 100
    // gives 0, 25 gives 1 - 0.25 = 0.75, and 0 gives a full bar.
    cooldown->UpdateProgress(100.f);
    EXPECT_FLOAT_EQ(ScaleX(cooldown->BarProgress()), 0.f);
    cooldown->UpdateProgress(25.f);
    EXPECT_FLOAT_EQ(ScaleX(cooldown->BarProgress()), 0.75f);
    cooldown->UpdateProgress(0.f);
    EXPECT_FLOAT_EQ(ScaleX(cooldown->BarProgress()), 1.f);
    cooldown->UpdateRemainTime("2.5");
    EXPECT_EQ(cooldown->RemainTimeLabel()->Text(), "2.5s");

    auto* swipe = mediator->SwipeView();
    EXPECT_TRUE(swipe->IsHidden()) << "the hint plays its hide once at the start";
    // The second round repeats the first on the same view. A swing listener left over from the
    // first show would switch the class more often and break the upper bound below.
    for (int shown = 0; shown < 2; ++shown) {
        swipe->Show();
        Frames(12);
        EXPECT_TRUE(swipe->Hand()->HasClass("hand_yoyo")) << "the first swing starts 100 ms in";
        int switches = 0;
        bool yoyo = true;
        // Watches 240 frames one at a time and counts each change of the class against the last
        // state seen. The count starts from the swung state, which the check above has just
        // confirmed.
        for (int i = 0; i < 60 * 4; ++i) {
            Frames(1);
            if (swipe->Hand()->HasClass("hand_yoyo") != yoyo) {
                yoyo = !yoyo;
                ++switches;
            }
        }
        EXPECT_GE(switches, 3) << "one switch per ended swing";
        EXPECT_LE(switches, 5) << "not one per property, nor one per registration";
        swipe->Hide();
        Frames(20);
        EXPECT_TRUE(swipe->IsHidden());
        // Hiding puts the hand back to its starting class, from which the next show swings again.
        EXPECT_TRUE(swipe->Hand()->HasClass("hand_swipe"));
    }
}

// The pause button opens the menu by a finger's tap; the game stops only when the show has
// ended; Resume runs it again before the hide starts; a Resume during the show leaves it running.
TEST_F(ScreensFixture, ThePauseMenuPausesAfterItsShowAndResumeAtAnyMomentLeavesTheGameRunning) {
    StartLevel(0);
    auto* pause = mediator->SettingsView();
    Frames(20);
    EXPECT_TRUE(pause->IsHidden());
    Tap(*mediator->OptionBarView()->SettingsButton());
    EXPECT_FALSE(pause->IsHidden());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f) << "the game runs on during the show";
    // Long enough for the show to end, since the time scale drops to 0 only then.
    Frames(30);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.f);
    Tap(*pause->ResumeButton());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f);
    Frames(20);
    EXPECT_TRUE(pause->IsHidden());

    // 0 resumes in the same frame as the show; the others resume later into it. The 40 frames
    // after each give a pause still pending from the show time to strike, so a stop that Resume
    // failed to cancel would be caught.
    for (int frames : {0, 5, 12, 23}) {
        pause->Show();
        Frames(frames);
        pause->OnResume();
        Frames(40);
        EXPECT_EQ(Engine::Time::TimeScale(), 1.f) << "resumed " << frames << " frames into the show";
        EXPECT_TRUE(pause->IsHidden());
    }
}

// A press the UI takes is the UI's alone: a drag that starts on the pause button moves neither
// the target point nor starts a catch (and, let go off the button, is no click), while the same
// drag started over the pile does both.
TEST_F(ScreensFixture, ADragStartedOnThePauseButtonNeverReachesTheGame) {
    StartLevel(0);
    Frames(20);
    auto* touch = app.Scenes().ActiveScene().FindComponent<Gameplay::Controllers::InputController>();
    ASSERT_TRUE(touch && touch->TouchTarget());
    int ends = 0;
    auto endCount = touch->OnTouchEnd.Add([&] { ++ends; });
    auto& input = app.GetService<Engine::InputSystem>();
    // Presses, moves in five steps of (40, -30) with a frame for each, and lets go at (200, -150)
    // from the start. Returns how far the target point moved in x.
    auto drag = [&](Engine::Vector2 from) {
        const float before = touch->TouchTarget()->Position().x;
        input.InjectPointerDown(from);
        Frames(1);
        for (int i = 1; i <= 5; ++i) {
            input.InjectPointerMove({from.x + 40.f * static_cast<float>(i), from.y - 30.f * static_cast<float>(i)});
            Frames(1);
        }
        // Measured before the release, so that whatever letting go does to the target is not
        // counted as part of the drag.
        const float moved = touch->TouchTarget()->Position().x - before;
        input.InjectPointerUp({from.x + 200.f, from.y - 150.f});
        Frames(1);
        return moved;
    };

    auto* button = mediator->OptionBarView()->SettingsButton();
    const Engine::RectF bound = button->WorldBound();
    // The bounds are in panel coordinates while pointers are injected in screen coordinates, so
    // the button's centre has to be converted.
    const Engine::Vector2 onButton = button->GetPanel()->PanelToScreen({bound.x + bound.w / 2.f, bound.y + bound.h / 2.f});
    EXPECT_FLOAT_EQ(drag(onButton), 0.f);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(input.IsPointerClaimed()) << "the claim ends with its press";
    Frames(40);
    EXPECT_TRUE(mediator->SettingsView()->IsHidden()) << "a press that leaves the button is no click";

    // A fraction of the screen rather than fixed pixels, so the start point keeps its relative
    // place at any screen size. This second drag also shows that the first press left no claim
    // behind that blocks the game.
    const Engine::Vector2 overPile{input.ScreenSize().x * 0.3f, input.ScreenSize().y * 0.4f};
    EXPECT_GT(std::abs(drag(overPile)), 0.f);
    EXPECT_EQ(ends, 1);
}

TEST_F(ScreensFixture, ThePauseMenuSwitchesAreStoredAndFeltOnlyWhenVibrationIsOn) {
    StartLevel(0);
    auto& haptics = Engine::Haptics::Get();
    // The backend goes in before the pointer to it is taken; Haptics owns it from here on, and the
    // test only reads its counts.
    haptics.SetBackend(std::make_unique<Engine::RecordingHapticsBackend>());
    auto* recording = haptics.Recording();
    auto* pause = mediator->SettingsView();
    auto& settings = Level().Resolve<Quoril::DataSave::SettingsData>();
    EXPECT_TRUE(pause->SoundButton()->HasClass("sound-enable"));
    EXPECT_TRUE(pause->VibrationButton()->HasClass("vibration-enable"));

    pause->OnSound();
    // The flags are inverted: true means switched off. Vibration is still on at this point, so the
    // sound switch itself is felt and the count becomes 1.
    EXPECT_TRUE(settings.IsCloseSound);
    EXPECT_TRUE(pause->SoundButton()->HasClass("sound-disable"));
    EXPECT_FALSE(pause->SoundButton()->HasClass("sound-enable"));
    EXPECT_EQ(recording->Count(HapticPreset::HeavyImpact), 1u);

    // The haptic follows the new setting, not the old one: switching off leaves the count at 1,
    // switching on again raises it to 2.
    pause->OnVibration();
    EXPECT_TRUE(settings.IsCloseVibration);
    EXPECT_TRUE(pause->VibrationButton()->HasClass("vibration-disable"));
    EXPECT_EQ(recording->Count(HapticPreset::HeavyImpact), 1u) << "switching vibration off is silent";
    pause->OnVibration();
    EXPECT_EQ(recording->Count(HapticPreset::HeavyImpact), 2u) << "switching it on is felt";
    pause->OnResume();
    EXPECT_EQ(recording->Count(HapticPreset::MediumImpact), 1u);
}

// Home asks first; Quit runs the game again, takes no second tap and leaves for the main menu.
// The touches come from a touch script, as a recorded finger would give them.
TEST_F(ScreensFixture, AScriptedFingerQuitsThroughThePopupToTheMainMenu) {
    StartLevel(0);
    auto* pause = mediator->SettingsView();
    pause->Show();
    Frames(30);
    ASSERT_EQ(Engine::Time::TimeScale(), 0.f);
    Frames(1);
    auto screenOf = [](Engine::UI::VisualElement& e) {
        const Engine::RectF b = e.WorldBound();
        return e.GetPanel()->PanelToScreen({b.x + b.w / 2.f, b.y + b.h / 2.f});
    };
    // Taken only after the show has ended, because the script below stores fixed coordinates and
    // would miss a button that was still moving.
    const Engine::Vector2 home = screenOf(*pause->HomeButton());
    auto& input = app.GetService<Engine::InputSystem>();
    input.LoadTouchScript(nlohmann::json::array({
                              {{"frame", 1}, {"type", "down"}, {"x", home.x}, {"y", home.y}},
                              {{"frame", 2}, {"type", "up"}, {"x", home.x}, {"y", home.y}},
                          }),
                          "test");
    // Four frames run past both scripted events, the press at frame 1 and the release at frame 2.
    Frames(4);
    EXPECT_TRUE(Shown(pause->Popup()));
    pause->OnClose();
    EXPECT_FALSE(Shown(pause->Popup()));
    pause->OnHome();
    Frames(2);
    Tap(*pause->QuitButton());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.f);
    // With picking off, a further tap cannot hit the button while the main menu loads.
    EXPECT_EQ(pause->QuitButton()->GetPickingMode(), Engine::UI::PickingMode::Ignore);
    EXPECT_TRUE(RunUntilScene("MainMenu"));
}
