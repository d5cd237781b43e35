/*
 * Feeds pointer and key input into the input system and checks which callbacks fire, in which
 * order and with which values. Input comes from touch scripts, from Inject calls or from real SDL
 * events, and takes effect when a frame runs. The fixture turns the touch actions into short text
 * lines in one shared log, so a test can compare the order across several actions. Positions are
 * in pixels with y growing upwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "core/Application.h"
#include "core/Scene.h"
#include "input/InputSystem.h"

using namespace Engine;
using nlohmann::json;

namespace {

// Members are initialised in declaration order, so app has to stay first and touch has to come
// before the actions looked up in it. The action set must contain the "Touch" map with these three
// actions, as the lookups are dereferenced directly.
class InputTest : public testing::Test {
protected:
    Application app;
    InputSystem& input = app.GetService<InputSystem>();
    InputActionMap& touch = *input.Actions().FindActionMap("Touch");
    InputAction& press = *touch.FindAction("PrimaryTouch");
    InputAction& position = *touch.FindAction("TouchPosition");
    InputAction& delta = *touch.FindAction("TouchDelta");
    std::vector<std::string> log;

    // The press callbacks read the position action, so their lines also prove that the position is
    // already up to date when a press starts or ends. Forget lets go of the subscription handle
    // and leaves the callback subscribed.
    void SetUp() override {
        input.Actions().Enable();
        press.performed.Add([this](InputAction& a) {
            log.push_back("start " + std::to_string(a.ReadValue<float>()) + " at " + Where(position.ReadValue<Vector2>()));
        }).Forget();
        press.canceled.Add([this](InputAction&) { log.push_back("end at " + Where(position.ReadValue<Vector2>())); }).Forget();
        delta.performed.Add([this](InputAction& a) { log.push_back("drag " + Where(a.ReadValue<Vector2>())); }).Forget();
        delta.canceled.Add([this](InputAction&) { log.push_back("still"); }).Forget();
    }
    // The cast drops fractions, which keeps the lines short; the tests use whole pixels.
    static std::string Where(Vector2 v) {
        return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
    }
    // Hands over the lines so far and empties the log, so each check sees only what happened since
    // the previous one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(InputTest, ATouchScriptDrivesTheTouchActionsFrameByFrame) {
    // An event can be timed by frame or by seconds. With frames of 1/60 s, 0.0833 s lies after
    // frame 4 (0.0667 s) and is reached by frame 5, the sixth frame run.
    input.LoadTouchScript(json::parse(R"([
        {"frame": 0, "type": "down", "x": 100, "y": 200},
        {"frame": 2, "type": "move", "x": 150, "y": 200},
        {"frame": 3, "type": "move", "x": 150, "y": 260},
        {"t": 0.0833, "type": "up", "x": 150, "y": 260}
    ])"), "script");
    app.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"start 1.000000 at 100,200"}));
    EXPECT_TRUE(press.IsPressed());
    EXPECT_TRUE(press.WasPressedThisFrame());
    // Nothing happens in frame 1: the pointer stays down, but the flag for the moment of pressing
    // lasts one frame only.
    app.RunFrames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(press.WasPressedThisFrame());
    app.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"drag 50,0"}));
    EXPECT_EQ(delta.ReadValue<Vector2>(), Vector2(50.f, 0.f));
    app.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"drag 0,60"}));  // y grows upwards
    app.RunFrames(1);  // frame 4: no movement; the delta returns to zero
    EXPECT_EQ(Take(), (Lines{"still"}));
    EXPECT_EQ(delta.ReadValue<Vector2>(), Vector2());
    EXPECT_EQ(press.ReadValue<float>(), 1.f);
    app.RunFrames(1);  // t 5/60
    EXPECT_EQ(Take(), (Lines{"end at 150,260"}));
    EXPECT_EQ(press.ReadValue<float>(), 0.f);
    EXPECT_TRUE(press.WasReleasedThisFrame());
    // The position keeps its last value after the lift, unlike the press and the delta. The script
    // counts as finished once its last event has played.
    EXPECT_EQ(position.ReadValue<Vector2>(), Vector2(150.f, 260.f));
    EXPECT_FALSE(input.TouchScriptActive());
}

TEST_F(InputTest, ALiftAtANewPointMovesFirstAndADownAndUpInOneFrameBothReport) {
    // Both calls wait for the next frame and are then handled one after the other, so a press
    // shorter than a frame is not lost. The lift is 20 pixels to the right of the press, which
    // gives a drag before the end.
    input.InjectPointerDown({10.f, 10.f});
    input.InjectPointerUp({30.f, 10.f});
    app.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"start 1.000000 at 10,10", "drag 20,0", "end at 30,10"}));
    input.InjectPointerUp({40.f, 10.f});  // lifting a pointer that is up does nothing
    input.InjectPointerMove({50.f, 50.f});  // hovering moves the position, not the delta
    app.RunFrames(1);
    // The one line is the earlier drag of 20,0 falling back to zero. The ignored lift adds no
    // "end" and the hover adds no "drag".
    EXPECT_EQ(Take(), (Lines{"still"}));
    EXPECT_EQ(position.ReadValue<Vector2>(), Vector2(50.f, 50.f));
}

TEST_F(InputTest, DisablingTheSetCancelsAPressAndSilencesTheActions) {
    input.InjectPointerDown({10.f, 10.f});
    app.RunFrames(1);
    Take();
    // The cancel comes from within Disable, without a frame in between, and the position can still
    // be read at that moment.
    input.Actions().Disable();
    EXPECT_EQ(Take(), (Lines{"end at 10,10"}));
    EXPECT_EQ(press.Phase(), InputActionPhase::Disabled);
    input.InjectPointerMove({20.f, 10.f});
    input.InjectPointerUp({20.f, 10.f});
    input.InjectPointerDown({5.f, 5.f});
    app.RunFrames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(press.ReadValue<float>(), 0.f);
    input.Actions().Enable();
    // The pointer went down at 5,5 while the actions were disabled and is still held. It has to be
    // lifted before a new press can start, and that lift logs no "end" because no press was
    // reported for it.
    input.InjectPointerUp({5.f, 5.f});
    input.InjectPointerDown({6.f, 6.f});
    app.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"start 1.000000 at 6,6"}));
}

TEST_F(InputTest, RawPointerEventsComeFirstWithScreenPositionsYUp) {
    std::vector<std::string> raw;
    input.pointerDown.Add([&](const PointerEvent& e) { raw.push_back("down " + Where(e.position)); }).Forget();
    input.pointerMove.Add([&](const PointerEvent& e) {
        raw.push_back("move " + Where(e.position) + " by " + Where(e.delta) + (e.pressed ? " pressed" : ""));
    }).Forget();
    input.pointerUp.Add([&](const PointerEvent& e) { raw.push_back("up " + Where(e.position)); }).Forget();
    press.performed.Add([&](InputAction&) { raw.push_back("action"); }).Forget();
    input.InjectPointerDown({1.f, 2.f});
    input.InjectPointerMove({1.f, 7.f});
    input.InjectPointerUp({1.f, 7.f});
    app.RunFrames(1);
    // The action line sits between the raw down and the raw move, so each event goes through the
    // raw callbacks and then the actions before the next event is handled. The move from y 2 to 7
    // gives the delta 0,5.
    EXPECT_EQ(raw, (Lines{"down 1,2", "action", "move 1,7 by 0,5 pressed", "up 1,7"}));
}

TEST_F(InputTest, BadTouchScriptsNameTheField) {
    // Returns the error text, or "no error" when the load succeeds, so a script that is wrongly
    // accepted shows up as a plain mismatch.
    auto message = [&](const char* text) -> std::string {
        try {
            input.LoadTouchScript(json::parse(text), "touch.json");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message(R"([{"t": 0, "type": "tap", "x": 1, "y": 1}])"),
              "touch.json: events[0].type: expected \"down\", \"move\" or \"up\"");
    // Events may be a bare array or sit under "events". The first one here is valid, so the index
    // in the message must be 1.
    EXPECT_EQ(message(R"({"events": [{"frame": 1, "type": "up", "x": 1, "y": 1}, {"type": "up", "x": 1, "y": 1}]})"),
              "touch.json: events[1]: needs \"t\" or \"frame\"");
    EXPECT_EQ(message(R"([{"t": 0, "type": "up", "x": 1}])"), "touch.json: events[0].y: expected a number of pixels");
    EXPECT_THROW(input.LoadTouchScript("/nonexistent/touch.json"), std::runtime_error);
}

TEST_F(InputTest, InjectedKeysFeedTheKeyboardForOneFrameEdges) {
    // The keyboard counts as absent until the first key arrives, here an injected one. The key is
    // not released in this test, so it stays down while its pressed edge passes.
    EXPECT_FALSE(app.GetKeyboard().Present());
    input.InjectKey(SDL_SCANCODE_X, true);
    app.RunFrames(1);
    EXPECT_TRUE(app.GetKeyboard().Present());
    EXPECT_TRUE(app.GetKeyboard().WasPressedThisFrame(SDL_SCANCODE_X));
    app.RunFrames(1);
    EXPECT_TRUE(app.GetKeyboard().IsDown(SDL_SCANCODE_X));
    EXPECT_FALSE(app.GetKeyboard().WasPressedThisFrame(SDL_SCANCODE_X));
}

TEST_F(InputTest, CallbacksRunUnderTheOwnerThatSubscribedThemUntilItsSceneGoes) {
    app.Scenes().RegisterBuiltInScene("Next", [](Scene&) {});
    Scene* gameplay = &app.Scenes().ActiveScene();
    std::vector<Scene*> owners;
    {
        // The current owner is recorded when a callback is added and set again while it runs. The
        // second subscription is made outside this block and therefore has no owner.
        Application::OwnerScope scope(app, gameplay);  // subscribing from a scene component
        press.performed.Add([&](InputAction&) { owners.push_back(app.CurrentOwner()); }).Forget();
    }
    press.performed.Add([&](InputAction&) { owners.push_back(app.CurrentOwner()); }).Forget();
    input.InjectPointerDown({1.f, 1.f});
    app.RunFrames(1);
    EXPECT_EQ(owners, (std::vector<Scene*>{gameplay, nullptr}));
    app.Scenes().LoadScene("Next", SceneSource::BuiltIn);
    app.RunFrames(2);
    owners.clear();
    // The pointer is still held from the first press, so it must go up before another down can
    // trigger performed.
    input.InjectPointerUp({1.f, 1.f});
    input.InjectPointerDown({1.f, 1.f});
    app.RunFrames(1);
    // Both callbacks still fire after the scene change, but the first now runs without an owner,
    // so it is not handed a pointer to a scene that is gone.
    EXPECT_EQ(owners, (std::vector<Scene*>{nullptr, nullptr}));
}

TEST(InputSdl, MouseAndFingerEventsBecomeOnePointerAndQuitEndsTheApp) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // SDL must be up before events are pushed. The inner block destroys the application before
    // SDL_Quit shuts the library down.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        Application app;  // 540 x 960 until a window says otherwise
        InputSystem& input = app.GetService<InputSystem>();
        input.Actions().Enable();
        InputAction& press = *input.Actions().FindAction("Touch/PrimaryTouch");
        InputAction& position = *input.Actions().FindAction("Touch/TouchPosition");
        std::vector<Vector2> starts;
        press.performed.Add([&](InputAction&) { starts.push_back(position.ReadValue<Vector2>()); }).Forget();

        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 40;
        e.button.y = 100;
        SDL_PushEvent(&e);
        // Reuses the button and coordinates set above. The mouse lets go before the finger lands,
        // leaving the single pointer free for a second press.
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        SDL_Event f{};
        f.type = SDL_FINGERDOWN;
        f.tfinger.fingerId = 3;
        f.tfinger.x = 0.5f;
        f.tfinger.y = 0.25f;
        SDL_PushEvent(&f);
        f.tfinger.fingerId = 4;  // a second finger is ignored
        f.tfinger.x = 0.1f;
        SDL_PushEvent(&f);
        app.RunFrames(1);
        ASSERT_EQ(starts.size(), 2u);
        // SDL counts mouse y from the top, so 100 becomes 960 - 100 = 860. Finger coordinates are
        // fractions of the window: 0.5 * 540 = 270 and 960 - 0.25 * 960 = 720.
        EXPECT_EQ(starts[0], Vector2(40.f, 860.f));
        EXPECT_EQ(starts[1], Vector2(270.f, 720.f));
        EXPECT_TRUE(press.IsPressed());

        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
        app.RunFrames(1);
        EXPECT_TRUE(app.QuitRequested());
    }
    SDL_Quit();
}
