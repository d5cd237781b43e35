/*
 * Runs a real Application frame by frame and checks animation through what it leaves behind: the
 * arm's position, a component's colour and the list of fired events. The fixture has a character
 * with a child named Arm, and HoldX makes clips that keep the arm at a constant x, so a blend can
 * be read from one number. Frame counts stand for time at 60 frames a second, which is why event
 * times are chosen relative to frame boundaries. The AnimationClipJson tests do without the
 * fixture and check parsing, curve shapes and loading from a folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


#include "animation/AnimationClipLibrary.h"
#include "animation/AnimationEventRelay.h"
#include "animation/AnimationGraph.h"
#include "animation/Animator.h"
#include "animation/IColorTarget.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "serialization/Json.h"

using namespace Engine;
using json = Engine::Json;

namespace {

// Gives colour curves something to write to; it starts white, so a curve that never reached it
// would show.
class Tint : public Component, public IColorTarget {
public:
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    Color color = Color::White();
};

// The second argument names the source, which parse errors quote.
std::shared_ptr<AnimationClip> Clip(const json& j) { return AnimationClip::FromJson(j, "test"); }

// A clip of the given length holding "Arm" at x = value, with optional events.
std::shared_ptr<AnimationClip> HoldX(const std::string& name, float value, float length = 1.f,
                                     const char* wrap = "once", json events = json::array()) {
    // Two equal keys make the curve flat, so the pose does not depend on when it is sampled. The
    // path must match the child's name in the fixture.
    return Clip({{"name", name},
                 {"length", length},
                 {"wrapMode", wrap},
                 {"curves", {{{"path", "Arm"}, {"property", "localPosition.x"}, {"keys", {{0, value}, {length, value}}}}}},
                 {"events", events}});
}

class AnimationTest : public testing::Test {
protected:
    // Declared first, so it exists before the objects below are created and is destroyed after the
    // other members.
    Application app;
    GameObject* character = GameObject::Create("character");
    GameObject* arm = GameObject::Create("Arm", character);
    Animator& animator = character->AddComponent<Animator>();
    AnimationEventRelay& relay = character->AddComponent<AnimationEventRelay>();
    std::vector<std::string> fired;

    void Listen(const std::string& name) {
        // The name is captured by copy, since the reference may end with this call while the
        // callback stays registered.
        relay.Register(name, [this, name] { fired.push_back(name); });
    }
    int Count(const std::string& name) const { return static_cast<int>(std::count(fired.begin(), fired.end(), name)); }
    float ArmX() const { return arm->transform().LocalPosition().x; }
};

}  // namespace

TEST_F(AnimationTest, AnEventFiresOnceOnTheFrameItsTimeIsCrossedAndAHeldClipNeverRepeatsIt) {
    Listen("Hit");
    Listen("End");
    // 0.41 lies between frame 24 at 0.40 s and frame 25 at 0.4167 s, which pins Hit to a single
    // frame.
    auto clip = HoldX("attack", 0.f, 1.f, "once", {{{"time", 0.41}, {"name", "Hit"}}, {{"time", 1.0}, {"name", "End"}}});
    AnimationGraph graph = AnimationGraph::Create(animator, "g");
    AnimationNode player = graph.CreateClipPlayer(clip);
    graph.SetRoot(player);
    graph.Play();
    app.RunFrames(24);  // 0.40 s
    EXPECT_EQ(Count("Hit"), 0);
    app.RunFrames(1);   // 0.4167 s
    EXPECT_EQ(Count("Hit"), 1);
    app.RunFrames(40);  // past the end: End fires once
    EXPECT_EQ(Count("End"), 1);
    EXPECT_TRUE(player.IsDone());
    // Two more seconds with the clip held at its end, right where End sits, would expose a
    // repeated event.
    app.RunFrames(120);  // holding the last pose
    EXPECT_EQ(Count("Hit"), 1);
    EXPECT_EQ(Count("End"), 1);
}

TEST_F(AnimationTest, ALoopingClipFiresItsEventOncePerCycleAndTheFirstFrameIncludesTimeZero) {
    Listen("Step");
    Listen("Start");
    auto clip = HoldX("walk", 0.f, 0.5f, "loop", {{{"time", 0.1}, {"name", "Step"}}, {{"time", 0.0}, {"name", "Start"}}});
    AnimationGraph graph = AnimationGraph::Create(animator, "g");
    graph.SetRoot(graph.CreateClipPlayer(clip));
    graph.Play();
    app.RunFrames(1);
    EXPECT_EQ(Count("Start"), 1);
    // Step is due at 0.1 and 0.6 s. Start is not checked here, because rounding decides whether
    // the cycle boundary falls in this frame or the next.
    app.RunFrames(59);  // 1.0 s: two cycles; the third cycle's start lands exactly on 1.0
    EXPECT_EQ(Count("Step"), 2);
    // One frame later the boundary has surely been passed: starts at 0, 0.5 and 1.0 s make three.
    app.RunFrames(1);
    EXPECT_EQ(Count("Start"), 3);
}

TEST_F(AnimationTest, ADestroyedNodeAndAWeightlessInputFireNothing) {
    Listen("Hit");
    auto clip = HoldX("attack", 0.f, 1.f, "once", {{{"time", 0.5}, {"name", "Hit"}}});
    AnimationGraph graph = AnimationGraph::Create(animator, "g");
    AnimationNode mixer = graph.CreateMixer(2);
    AnimationNode a = graph.CreateClipPlayer(clip);
    AnimationNode b = graph.CreateClipPlayer(clip);
    graph.SetRoot(mixer);
    graph.Connect(a, mixer, 0);
    graph.Connect(b, mixer, 1);
    // Both inputs play the same clip, so the two reasons for silence are tested side by side: a is
    // destroyed in time and b has no weight.
    mixer.SetInputWeight(0, 1.f);  // input 1 keeps its weight of 0
    graph.Play();
    // A third of a second, still short of the event at 0.5 s, so a has not fired when it is
    // destroyed.
    app.RunFrames(20);
    a.Destroy();
    EXPECT_FALSE(a.IsValid());
    // Destroying a node also empties the mixer input it was connected to.
    EXPECT_FALSE(mixer.Input(0).IsValid());
    // Now 1.33 s in all, so b has passed its event and only its weight of 0 kept it silent.
    app.RunFrames(60);
    EXPECT_EQ(Count("Hit"), 0);
    EXPECT_GT(b.Time(), 0.5);  // the weightless clip still played through
}

TEST_F(AnimationTest, AnEventCallbackThatDestroysItsNodeStopsThatNodesLaterEvents) {
    auto clip = HoldX("attack", 0.f, 1.f, "once", {{{"time", 0.2}, {"name", "A"}}, {{"time", 0.21}, {"name", "B"}}});
    AnimationGraph graph = AnimationGraph::Create(animator, "g");
    AnimationNode player = graph.CreateClipPlayer(clip);
    graph.SetRoot(player);
    // The callback destroys the very node whose events are being fired, so the graph has to notice
    // this before it goes on to B.
    relay.Register("A", [&] {
        fired.push_back("A");
        player.Destroy();
    });
    Listen("B");
    // Stepped by hand, without Play or a frame, so that A at 0.2 s and B at 0.21 s fall into the
    // same step.
    graph.Evaluate(0.5f);  // both events are crossed in one step
    EXPECT_EQ(fired, std::vector<std::string>{"A"});
}

TEST_F(AnimationTest, MixerWeightsBlendAndUncoveredWeightFallsBackToTheRestPose) {
    // A rest x of 1 differs from zero and from the clips' values, so weight that no clip covers
    // becomes visible. It is set before the graph exists.
    arm->transform().SetLocalPosition({1.f, 0.f, 0.f});
    AnimationGraph graph = AnimationGraph::Create(animator, "AnimationSystem");
    AnimationNode top = graph.CreateMixer(2);
    AnimationNode locomotion = graph.CreateMixer(2);
    graph.SetRoot(top);
    graph.Connect(locomotion, top, 0);
    top.SetInputWeight(0, 1.f);
    AnimationNode idle = graph.CreateClipPlayer(HoldX("idle", 2.f, 1.f, "loop"));
    AnimationNode walk = graph.CreateClipPlayer(HoldX("walk", 6.f, 1.f, "loop"));
    graph.Connect(idle, locomotion, 0);
    graph.Connect(walk, locomotion, 1);
    graph.Play();

    struct Case {
        float idle, walk, expectedX;
    };
    // Weights 0.25 and 0.75 give 0.5 + 4.5 = 5. With 0.5 and 0 the missing half comes from the
    // rest pose, 1 + 0.5 = 1.5, and with no weight at all the rest x of 1 remains.
    for (Case c : {Case{1.f, 0.f, 2.f}, Case{0.25f, 0.75f, 5.f}, Case{0.f, 1.f, 6.f}, Case{0.5f, 0.f, 1.5f},
                   Case{0.f, 0.f, 1.f}}) {
        locomotion.SetInputWeight(0, c.idle);
        locomotion.SetInputWeight(1, c.walk);
        app.RunFrames(1);
        EXPECT_NEAR(ArmX(), c.expectedX, 1e-4f) << c.idle << " / " << c.walk;
    }

    // A one-shot over the locomotion on input 1 of the top mixer.
    AnimationNode shot = graph.CreateClipPlayer(HoldX("attack", 10.f));
    graph.Connect(shot, top, 1);
    locomotion.SetInputWeight(0, 1.f);
    locomotion.SetInputWeight(1, 0.f);
    top.SetInputWeight(0, 0.5f);
    top.SetInputWeight(1, 0.5f);
    app.RunFrames(1);
    // Half of idle's 2 and half of the attack's 10 make 6, so the inner mixer's result is blended
    // like a clip.
    EXPECT_NEAR(ArmX(), 0.5f * 2.f + 0.5f * 10.f, 1e-4f);
    graph.Disconnect(top, 1);
    shot.Destroy();
    // The weight must go back to 1; left at 0.5, half of the rest pose would show and x would be
    // 1.5.
    top.SetInputWeight(0, 1.f);
    app.RunFrames(1);
    EXPECT_NEAR(ArmX(), 2.f, 1e-4f);
}

TEST_F(AnimationTest, ColourCurvesDriveTheColorTargetOfTheBoundPart) {
    Tint& tint = arm->AddComponent<Tint>();
    auto clip = Clip(json::parse(R"({"name": "flash", "length": 1, "curves": [{"path": "Arm", "property": "color",
        "keys": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#FF000080"}]}]})"));
    animator.Play(clip);
    // Half a second, the middle of the clip: green is halfway from 1 to 0.
    app.RunFrames(30);
    EXPECT_NEAR(tint.color.r, 1.f, 1e-4f);
    EXPECT_NEAR(tint.color.g, 0.5f, 1e-3f);
    // The last key's alpha is 0x80, 128/255, so halfway from 1 is about 0.751.
    EXPECT_NEAR(tint.color.a, 1.f - 0.5f * (1.f - 128.f / 255.f), 1e-3f);
}

TEST_F(AnimationTest, HandlesTellWhenTheirGraphOrAnimatorIsGoneAndMisuseThrows) {
    AnimationGraph graph = AnimationGraph::Create(animator, "g");
    AnimationNode mixer = graph.CreateMixer(2);
    AnimationNode clip = graph.CreateClipPlayer(HoldX("idle", 1.f));
    graph.Connect(clip, mixer, 0);
    // The misuse cases leave the first connection untouched, which the Parent check below
    // confirms.
    EXPECT_THROW(graph.Connect(clip, mixer, 1), std::logic_error);        // already connected
    EXPECT_THROW(graph.Connect(mixer, mixer, 1), std::logic_error);       // a cycle
    // A mixer of two has inputs 0 and 1, so 2 is the first index out of range.
    EXPECT_THROW(mixer.SetInputWeight(2, 1.f), std::out_of_range);
    AnimationGraph other = AnimationGraph::Create(animator, "other");
    // Nodes can be connected only within the graph that made them.
    EXPECT_THROW(graph.Connect(other.CreateMixer(1), mixer, 1), std::logic_error);
    EXPECT_EQ(clip.Parent(), mixer);

    graph.Destroy();
    EXPECT_FALSE(graph.IsValid());
    EXPECT_FALSE(mixer.IsValid());
    EXPECT_FALSE(clip.IsValid());
    mixer.SetInputWeight(0, 1.f);  // harmless on a dead handle
    // A second Destroy on the same handle must be harmless as well.
    graph.Destroy();

    AnimationGraph reused = AnimationGraph::Create(animator, "reused");  // same slot, new generation
    EXPECT_TRUE(reused.IsValid());
    // The old handle must not come back to life because its slot is in use again.
    EXPECT_FALSE(graph.IsValid());

    GameObject::Destroy(character);
    // The frame lets the destruction take effect. Neither graph was destroyed by itself, so their
    // handles can only fail through the lost animator.
    app.RunFrames(1);
    EXPECT_FALSE(reused.IsValid());
    EXPECT_FALSE(other.IsValid());
}

TEST_F(AnimationTest, AnInactiveAnimatorDoesNotAdvance) {
    AnimationGraph graph = AnimationGraph::Create(animator, "g");
    AnimationNode player = graph.CreateClipPlayer(HoldX("idle", 1.f, 1.f, "loop"));
    graph.SetRoot(player);
    graph.Play();
    app.RunFrames(6);
    double t = player.Time();
    // Six frames of 1/60 s.
    EXPECT_NEAR(t, 0.1, 1e-5);
    character->SetActive(false);
    app.RunFrames(30);
    // Compared exactly, because the clock should not have been touched at all.
    EXPECT_EQ(player.Time(), t);
    // Stopped before the object is active again, so the second wait tests the stopped graph and
    // not the inactive object.
    graph.Stop();
    character->SetActive(true);
    app.RunFrames(30);
    EXPECT_EQ(player.Time(), t);
}

TEST_F(AnimationTest, ADefaultClipReplaysEachTimeTheObjectIsEnabled) {
    // The floating-text pattern: the clip's last event deactivates its own object.
    auto& library = app.GetService<AnimationClipLibrary>();
    library.Add(Clip({{"name", "float_up"},
                      {"length", 0.5},
                      {"curves", {{{"property", "localPosition.y"}, {"keys", {{0, 0}, {0.5, 1}}}}}},
                      {"events", {{{"time", 0.5}, {"name", "SetDisable"}}}}}));
    GameObject* text = GameObject::Create("text");
    // Inactive while it is set up, so each round below begins by enabling it.
    text->SetActive(false);
    auto& textAnimator = text->AddComponent<Animator>();
    textAnimator.defaultClip = "float_up";
    auto& textRelay = text->AddComponent<AnimationEventRelay>();
    int disables = 0;
    textRelay.Register("SetDisable", [&] {
        ++disables;
        // Deactivates the object from inside its own event, while the animator is still at work on
        // it.
        text->SetActive(false);
    });
    for (int round = 1; round <= 2; ++round) {
        text->SetActive(true);
        // A quarter of a second is half the clip, so y is 0.5 and the event is not yet due. In
        // round 2 the same value proves that the clip began again from its start.
        app.RunFrames(15);
        EXPECT_NEAR(text->transform().LocalPosition().y, 0.5f, 1e-3f);
        EXPECT_EQ(disables, round - 1);
        // The clip now reaches 0.5 s, where the event fires and hides the object for the next
        // round.
        app.RunFrames(15);
        EXPECT_EQ(disables, round);
        EXPECT_FALSE(text->ActiveSelf());
    }
}

TEST(AnimationClipJson, BadFieldsAreNamedAndALibraryLoadsAFolder) {
    // Caught by hand because the message is checked, not just the type: it must name the source,
    // the field with its index, and the unknown property.
    try {
        AnimationClip::FromJson(json{{"name", "x"},
                                     {"length", 1},
                                     {"curves", {{{"property", "localPosition.q"}, {"keys", {{0, 0}}}}}}},
                                "clips/x.json");
        FAIL() << "expected a throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "clips/x.json, field 'curves[0].property': unknown property \"localPosition.q\"");
    }
    // A clip needs a length above zero, and in the next check an event at 2 s lies past a length
    // of 1.
    EXPECT_THROW(AnimationClip::FromJson(json{{"name", "x"}, {"length", 0}}, "s"), std::runtime_error);
    EXPECT_THROW(AnimationClip::FromJson(json{{"name", "x"}, {"length", 1}, {"events", {{{"time", 2}, {"name", "E"}}}}}, "s"),
                 std::runtime_error);

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "clawdrop_anim_lib_test";
    // Clears what an interrupted earlier run may have left, which would upset the count.
    fs::remove_all(dir);
    fs::create_directories(dir / "animations");
    // This file gives no name, so the clip is found under its file name.
    std::ofstream(dir / "animations" / "idle.json") << R"({"length": 1, "wrapMode": "loop"})";
    std::ofstream(dir / "animations" / "pack.json") << R"({"clips": [{"name": "a", "length": 0.5}, {"name": "b", "length": 2}]})";
    std::ofstream(dir / "animations" / "notes.txt") << "not a clip";
    Application app;
    // The content root has to be set before the library loads from it.
    app.GetService<ContentService>().Configure({dir, "", dir / "data"});
    auto& library = app.GetService<AnimationClipLibrary>();
    // One clip from idle.json and two from pack.json; the text file is passed over.
    EXPECT_EQ(library.LoadContent(), 3u);
    EXPECT_TRUE(library.Get("idle")->IsLooping());
    EXPECT_EQ(library.Get("b")->Length(), 2.f);
    // Find answers a missing name with null, while Get throws.
    EXPECT_EQ(library.Find("missing"), nullptr);
    EXPECT_THROW(library.Get("missing"), std::out_of_range);
    // A broken file makes the whole load fail instead of being skipped.
    std::ofstream(dir / "animations" / "broken.json") << "{";
    EXPECT_THROW(library.LoadContent(), std::runtime_error);
    fs::remove_all(dir);
}

TEST(AnimationClipJson, SmoothAndExplicitKeysShapeTheCurve) {
    auto clip = AnimationClip::FromJson(
        json{{"name", "c"},
             {"length", 2},
             {"curves",
              {{{"property", "rotation"}, {"keys", {{0, 0}, {1, 10}, {2, 0}}}},
               {{"property", "scale.x"}, {"interpolation", "smooth"}, {"keys", {{0, 0}, {1, 10}, {2, 0}}}},
               {{"property", "scale.y"}, {"keys", {{{"time", 0}, {"value", 0}, {"out", 0}}, {{"time", 1}, {"value", 1}, {"in", 0}}}}}}}},
        "s");
    // An assertion that stops the test, since the lines below index the curves.
    ASSERT_EQ(clip->Curves().size(), 3u);
    EXPECT_NEAR(clip->Curves()[0].curve.Evaluate(0.5f), 5.f, 1e-4f);   // straight segments
    EXPECT_NEAR(clip->Curves()[1].curve.Evaluate(1.f), 10.f, 1e-4f);
    // Straight segments would give exactly 7.5 here, so a larger value proves the smoothing.
    EXPECT_GT(clip->Curves()[1].curve.Evaluate(0.75f), 7.5f);            // flat top is rounder
    EXPECT_NEAR(clip->Curves()[2].curve.Evaluate(0.5f), 0.5f, 1e-4f);   // flat tangents ease in and out
    // With zero slope at both ends the curve starts slowly: a cubic through these keys is about
    // 0.156 at a quarter, where a straight line has 0.25.
    EXPECT_LT(clip->Curves()[2].curve.Evaluate(0.25f), 0.25f);
}
