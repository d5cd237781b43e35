/*
 * Steps a booted game frame by frame and checks when the loading overlay appears, when the scenes
 * change and when the overlay goes again. The fixture starts the game, waits for MainMenu and
 * takes the mediator from the root scope. The tests then call SetSplash on it, go through
 * SceneLoader or press keys, and read the outcome from the icon's display style and its four
 * classes. Because they step the app themselves, frame counts serve as their clock.
 */
#include <SDL_scancode.h>

#include <algorithm>

#include "BootFixture.h"
#include "Scripts/GamePlay/SceneLoad/LoaderMediator.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "tasks/SceneLoadAwaiter.h"
#include "ui/VisualElement.h"

using GamePlay::LoaderMediator;
using GamePlay::SceneLoader;

namespace {

class Overlay : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        StartGame();
        ASSERT_TRUE(RunUntilScene("MainMenu"));
        mediator = &Root().Resolve<LoaderMediator>();
        ASSERT_NE(mediator->IconLoader(), nullptr) << "the overlay document has an IconLoader";
        app.RunFrames(10);
    }
    bool Displayed() {
        return mediator->IconLoader()->ResolvedStyle().display() == Engine::UI::Display::Flex;
    }
    // Not the opposite of Hidden: while the display and the four classes disagree, both are false.
    // Tests therefore expect the state they mean instead of negating the other.
    bool Shown() {
        auto* icon = mediator->IconLoader();
        return Displayed() && icon->HasClass("icon--loader-full") && icon->HasClass("icon--loader-open") &&
               !icon->HasClass("icon--loader-close") && !icon->HasClass("icon--loader-emty");
    }
    bool Hidden() {
        auto* icon = mediator->IconLoader();
        return !Displayed() && icon->HasClass("icon--loader-close") && icon->HasClass("icon--loader-emty") &&
               !icon->HasClass("icon--loader-full") && !icon->HasClass("icon--loader-open");
    }
    LoaderMediator* mediator = nullptr;
};

}  // namespace

TEST_F(Overlay, StartsHiddenWithItsDocument) {
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(mediator->Clouds().size(), 3u);
}

TEST_F(Overlay, ALoadBehindItShowsLoadsWaitsFifteenFramesAndHides) {
    auto& loader = Root().Resolve<SceneLoader>();
    auto load = loader.LoadRemotableSceneAsyncWithSplash("Gameplay");
    // -1 means not seen yet, and each check below is guarded by it, so only the first frame of an
    // event is kept.
    int frame = 0, shownAt = -1, activeAt = -1, hiddenAt = -1;
    bool shownWhenMenuLeft = false;
    // The overlay is read inside the unloading event, since the menu may leave in the middle of a
    // Step, where the loop below cannot look.
    auto id = app.Scenes().sceneUnloading.Add([&](Engine::Scene& s) {
        if (s.Name() == "MainMenu") shownWhenMenuLeft = Shown();
    });
    while (!load.IsDone() && frame < 400) {
        app.Step();
        ++frame;
        if (shownAt < 0 && mediator->IconLoader()->HasClass("icon--loader-open")) shownAt = frame;
        if (activeAt < 0 && app.Scenes().ActiveScene().Name() == "Gameplay") activeAt = frame;
        if (activeAt >= 0 && hiddenAt < 0 && !Displayed()) hiddenAt = frame;
    }
    // The handler captures locals of this test by reference, so it has to go before they do.
    id.Dispose();
    ASSERT_TRUE(load.IsSucceeded());
    EXPECT_EQ(load.Result(), &app.Scenes().ActiveScene());
    EXPECT_EQ(shownAt, 1) << "shown at the end of the frame it was asked in";
    EXPECT_TRUE(shownWhenMenuLeft) << "the overlay is up before the old scene goes";
    EXPECT_GE(activeAt - shownAt, 30) << "0.5 s of game time at 60 frames a second";
    // At 60 frames a second 0.1 s is 6 frames, so the icon has to go 21 to 23 frames after the
    // scene became active.
    EXPECT_GE(hiddenAt - activeAt, 15 + 6) << "15 frames, then the 0.1 s hide";
    EXPECT_LE(hiddenAt - activeAt, 15 + 8);
    EXPECT_TRUE(Hidden());
}

TEST_F(Overlay, WaitsCountScaledGameTime) {
    // At half speed a frame adds 1/120 s of game time, so the 0.5 s wait takes about 60 frames
    // instead of 30.
    Engine::Time::SetTimeScale(0.5f);
    auto show = mediator->SetSplash(true);
    int frames = 0;
    while (!show.IsDone() && frames < 400) {
        app.Step();
        ++frames;
    }
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
    EXPECT_TRUE(Shown());
    // The scale is static state that outlives this test, so it goes back to 1 for the next one.
    Engine::Time::SetTimeScale(1.f);
}

TEST_F(Overlay, AFailedLoadHidesTheOverlayLogsAndFails) {
    auto& loader = Root().Resolve<SceneLoader>();
    auto load = loader.LoadRemotableSceneAsyncWithSplash("NoSuchScene");
    RunUntilDone(load);
    ASSERT_TRUE(load.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(load.Exception()), Engine::SceneLoadFailed);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to load scene NoSuchScene: "));
    EXPECT_TRUE(Hidden());
    // The failed load has not cost the player the old scene: the menu is still the active one.
    EXPECT_EQ(app.Scenes().ActiveScene().Name(), "MainMenu");
}

TEST_F(Overlay, AShowCancelsAPendingHide) {
    auto show = mediator->SetSplash(true);
    RunUntilDone(show);
    auto hide = mediator->SetSplash(false);
    // Two frames are about 0.03 s, so the 0.1 s hide is still pending when the next show comes.
    app.RunFrames(2);
    auto again = mediator->SetSplash(true);
    // The show waits 0.5 s, well past the end of the 0.1 s hide, so a hide that was still alive
    // would have taken the icon away by the check below.
    RunUntilDone(again);
    // A cancelled hide still has to finish, or a caller waiting for it would hang.
    EXPECT_TRUE(hide.IsDone());
    EXPECT_TRUE(Shown()) << "the earlier hide must not take the icon away";

    auto twice = mediator->SetSplash(true);
    int frames = 0;
    while (!twice.IsDone() && frames < 100) {
        app.Step();
        ++frames;
    }
    EXPECT_GE(frames, 29) << "showing a shown overlay still waits 0.5 s";
    EXPECT_TRUE(Shown());
}

TEST_F(Overlay, DevelopmentKeysOnlyWithAKeyboard) {
    auto& keyboard = app.GetKeyboard();
    // The key to press in the next input phase, or -1 for none. The hook clears it after use, so
    // one tap presses once.
    int pending = -1;
    // Keys go down in the input phase, as the input service presses them.
    auto hook = app.AddHook(Engine::FramePhase::Input, [&] {
        if (pending >= 0) keyboard.Press(pending);
        pending = -1;
    });
    auto tap = [&](int key) {
        pending = key;
        app.Step();
        // Released only after the step, so the whole frame sees the key down and a later tap is a
        // new press.
        keyboard.Release(key);
    };
    keyboard.SetPresent(false);
    tap(SDL_SCANCODE_W);
    EXPECT_FALSE(log.Contains("w pressed this frame"));
    EXPECT_TRUE(Hidden());

    keyboard.SetPresent(true);
    tap(SDL_SCANCODE_W);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "w pressed this frame"));
    app.RunFrames(2);
    EXPECT_TRUE(Shown());
    tap(SDL_SCANCODE_S);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "s pressed this frame"));
    // Ten frames cover the 6 that the 0.1 s hide takes.
    app.RunFrames(10);
    EXPECT_TRUE(Hidden());
    // The hook refers to locals of this test and must not run after they are gone.
    hook.Dispose();
    keyboard.SetPresent(false);
}

TEST_F(Overlay, LeavingALevelComesBackToTheMainMenu) {
    auto& loader = Root().Resolve<SceneLoader>();
    auto there = loader.LoadRemotableSceneAsyncWithSplash("Gameplay");
    RunUntilDone(there);
    ASSERT_TRUE(there.IsSucceeded());
    auto back = loader.LoadRemotableSceneAsyncWithSplash("MainMenu");
    RunUntilDone(back);
    ASSERT_TRUE(back.IsSucceeded());
    EXPECT_EQ(app.Scenes().ActiveScene().Name(), "MainMenu");
    EXPECT_TRUE(Hidden());
}

TEST_F(Overlay, AnAdditiveContentSceneJoinsTheMenuAndUnloadsAlone) {
    auto& loader = Root().Resolve<SceneLoader>();
    Engine::Scene* menu = &app.Scenes().ActiveScene();
    auto added = loader.LoadAdditiveRemotableSceneAsync("Boot");
    RunUntilDone(added);
    ASSERT_TRUE(added.IsSucceeded());
    Engine::Scene* boot = added.Result();
    ASSERT_NE(boot->FindObject("Boot"), nullptr);
    EXPECT_EQ(&app.Scenes().ActiveScene(), menu);
    // The order counts too: the menu stays first and the added scene follows it.
    EXPECT_EQ(app.Scenes().LoadedScenes(), (std::vector<Engine::Scene*>{menu, boot}));

    auto unload = loader.UnloadRemotableSceneAsync(*boot);
    // Asked for before any frame has run, so the first unload is already under way. That one must
    // succeed while the second fails with a logged error.
    auto twice = loader.UnloadRemotableSceneAsync(*boot);
    RunUntilDone(twice);
    EXPECT_TRUE(unload.IsSucceeded());
    ASSERT_TRUE(twice.IsFaulted());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to unload  scene Boot: "));
    EXPECT_EQ(app.Scenes().LoadedScenes(), std::vector<Engine::Scene*>{menu});

    auto missing = loader.LoadAdditiveRemotableSceneAsync("NoSuchScene");
    RunUntilDone(missing);
    ASSERT_TRUE(missing.IsFaulted());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to load additive scene NoSuchScene: "));
    // Five steps must count exactly five frames, which shows that the failed load has not stopped
    // the game loop.
    const uint64_t frame = app.Time().frameCount;
    app.RunFrames(5);
    EXPECT_EQ(app.Time().frameCount, frame + 5);
    EXPECT_EQ(app.Scenes().ActiveScene().Name(), "MainMenu");
    EXPECT_TRUE(Hidden()) << "no overlay for these loads";
}
