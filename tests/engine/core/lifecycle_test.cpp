/*
 * Fixes the order in which the engine calls components, hooks and scenes during a frame.
 * Components and hooks write short lines such as "a.Update" into a journal, and the tests step the
 * application by hand and compare the lines with the expected order. Further tests cover deferred
 * destruction, handles, scene loading and unloading, component queries, transforms and layers.
 * Much of the engine's work waits for the next step, so it matters in each test what is done
 * before a step and what after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"

using namespace Engine;

namespace {

// Where the callbacks write. Null while no Journal is alive, and then Note drops its line.
std::vector<std::string>* g_journal = nullptr;
void Note(const std::string& s) {
    if (g_journal) g_journal->push_back(s);
}

// Notes each lifecycle call under its own tag. A lower order runs earlier, and equal orders keep
// the order in which the components came in.
class Recorder : public Component {
public:
    explicit Recorder(std::string tag, int order = 0) : _tag(std::move(tag)), _order(order) {}
    int ExecutionOrder() const override { return _order; }
    void Awake() override { Note(_tag + ".Awake"); }
    void OnEnable() override { Note(_tag + ".OnEnable"); }
    void Start() override { Note(_tag + ".Start"); }
    void FixedUpdate() override { Note(_tag + ".FixedUpdate"); }
    void Update() override { Note(_tag + ".Update"); }
    void LateUpdate() override { Note(_tag + ".LateUpdate"); }
    void OnDisable() override { Note(_tag + ".OnDisable"); }
    void OnDestroy() override { Note(_tag + ".OnDestroy"); }

private:
    std::string _tag;
    int _order;
};

// Collects lines from its construction to its destruction, so a test creates it at the point from
// which calls should count. There is one global pointer, so only one may be alive at a time. The
// tests declare it after the Application, which means it is gone before the application shuts
// down, and the calls made then are not noted.
struct Journal {
    std::vector<std::string> lines;
    Journal() { g_journal = &lines; }
    ~Journal() { g_journal = nullptr; }
    bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
    // Gives the first position of a line, or -1 when it was never noted. Comparing with 0
    // therefore also tells whether a call happened at all.
    long IndexOf(const std::string& s) const {
        auto it = std::find(lines.begin(), lines.end(), s);
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

}  // namespace

TEST(FrameOrder, PhasesRunInTheWrittenOrder) {
    Application app;
    Journal j;
    // Walks the enum by number up to Count, so a phase added later gets a hook too and shows up as
    // a difference from the written list.
    for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p) {
        auto phase = static_cast<FramePhase>(p);
        // The hook has to stay after this statement, so the registration that AddHook returns is
        // let go instead of being kept.
        app.AddHook(phase, [phase] { Note(FramePhaseName(phase)); }).Forget();
    }
    // The expected list contains Render, so rendering is asked for.
    app.SetRenderWanted(true);
    // Time left over in the accumulator could add a physics step, and the physics phases would
    // then be noted twice.
    app.Time().fixedAccumulator = 0.0;
    // 0.02 s of simulated time holds exactly one physics step.
    app.StepWithDelta(0.02f);
    std::vector<std::string> expected = {"Time",          "Input",      "SceneActivation", "PhysicsTasks",
                                         "FixedUpdate",   "PhysicsWorld", "PhysicsContacts", "FrameTasks",
                                         "Update",        "LateUpdate", "Tweens",          "Animation",
                                         "UI",            "Render",     "EndOfFrame",      "Destruction"};
    EXPECT_EQ(j.lines, expected);
}

TEST(FrameOrder, PhysicsStepsFollowScaledTime) {
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
    };
    // 60 frames are one second, and a physics step takes 0.02 s: 1 / 0.02 gives 50 steps, half
    // speed gives 25, and a scale of 0 gives none.
    for (Case c : {Case{1.f, 60, 50}, Case{0.5f, 60, 25}, Case{0.f, 60, 0}}) {
        // A new application for each case, so that no simulated time is carried over.
        Application app;
        int steps = 0;
        app.AddHook(FramePhase::PhysicsWorld, [&] { ++steps; }).Forget();
        app.Time().timeScale = c.scale;
        app.RunFrames(c.frames);
        EXPECT_EQ(steps, c.expectedSteps) << "time scale " << c.scale;
        // Only the scaled clock follows the time scale: at 0.5 it shows half a second after 60
        // frames, while the unscaled one shows a full second.
        EXPECT_NEAR(app.Time().time, c.frames / 60.0 * c.scale, 1e-4);
        EXPECT_NEAR(app.Time().unscaledTime, c.frames / 60.0, 1e-4);
    }
}

TEST(FrameOrder, DeltaIsClampedToAThirdOfASecond) {
    Application app;
    app.StepWithDelta(5.f);
    EXPECT_FLOAT_EQ(app.Time().unscaledDeltaTime, 1.f / 3.f);
}

TEST(Lifecycle, CreationStepsOfABatchRunBeforeAnyStartAndScopeFirst) {
    Application app;
    app.Scenes().RegisterBuiltInScene("Level", [](Scene& s) {
        auto* a = s.CreateObject("a");
        a->AddComponent<Recorder>("a");
        auto* b = s.CreateObject("b", a);
        b->AddComponent<Recorder>("b");
        // Created last but given the order -1000, so it can only come first if the order outranks
        // the creation order.
        auto* scope = s.CreateObject("scope");
        scope->AddComponent<Recorder>("scope", -1000);
    });
    Journal j;
    auto op = app.Scenes().LoadScene("Level", SceneSource::BuiltIn);
    // The call only requests the load; the scene is built in the next step.
    EXPECT_FALSE(op->IsDone());
    app.Step();
    ASSERT_TRUE(op->Succeeded());
    EXPECT_EQ(j.IndexOf("scope.Awake"), 0);
    // Both have the order 0, so the parent, which was created first, wakes first.
    EXPECT_LT(j.IndexOf("a.Awake"), j.IndexOf("b.Awake"));
    // The latest OnEnable against the earliest Start: if these two are in order, no component
    // starts before the whole batch is awake and enabled.
    long lastCreation = std::max({j.IndexOf("a.OnEnable"), j.IndexOf("b.OnEnable"), j.IndexOf("scope.OnEnable")});
    long firstStart = std::min({j.IndexOf("a.Start"), j.IndexOf("b.Start"), j.IndexOf("scope.Start")});
    EXPECT_LT(lastCreation, firstStart);
    EXPECT_LT(j.IndexOf("scope.Start"), j.IndexOf("a.Start"));
    EXPECT_LT(j.IndexOf("scope.Update"), j.IndexOf("a.Update"));
    EXPECT_LT(firstStart, j.IndexOf("a.Update"));
}

TEST(Lifecycle, ActivityCallbacksFireOnEffectiveChangesOnly) {
    Application app;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent);
    Journal j;
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(j.Has("c.Awake"));
    // This is the only OnDisable. Switching off the parent changes nothing for a child that is
    // already off, nor does switching the child on below an inactive parent. The second OnEnable
    // comes when the parent returns, the first having come with AddComponent.
    child->SetActive(false);
    parent->SetActive(false);
    child->SetActive(true);  // still inside an inactive parent
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "c.OnDisable"), 1);
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "c.OnEnable"), 2);
    EXPECT_TRUE(child->ActiveInHierarchy());
}

TEST(Lifecycle, AComponentOnAnInactiveObjectWakesWhenActivated) {
    Application app;
    auto* go = GameObject::Create("sleeper");
    go->SetActive(false);
    Journal j;
    go->AddComponent<Recorder>("s");
    app.Step();
    // Not even Awake has run, although a frame has passed.
    EXPECT_TRUE(j.lines.empty());
    go->SetActive(true);
    app.Step();
    EXPECT_EQ(j.IndexOf("s.Awake"), 0);
    EXPECT_EQ(j.IndexOf("s.OnEnable"), 1);
    EXPECT_EQ(j.IndexOf("s.Start"), 2);
}

// Components that override only some steps, beside many that override none, keep the order of
// the live list in each phase; one destroyed by an earlier one in the same phase is not called,
// one added during a phase runs from the next phase on, and a re-enabled one takes its old place.
TEST(FrameOrder, EachStepRunsInLiveOrderOnTheComponentsThatHaveIt) {
    struct OnlyUpdate : Component {
        OnlyUpdate(std::string tag, int order) : tag(std::move(tag)), order(order) {}
        int ExecutionOrder() const override { return order; }
        void Update() override {
            Note(tag + ".Update");
            if (onUpdate) onUpdate();
        }
        std::string tag;
        int order;
        // Lets the test change the component list from inside the Update phase.
        std::function<void()> onUpdate;
    };
    struct OnlyLate : Component {
        void LateUpdate() override { Note("late.LateUpdate"); }
    };
    Application app;
    app.Time().fixedAccumulator = 0.0;
    auto* go = GameObject::Create("field");
    // These override nothing. They stand before and after the ones under test, so those must keep
    // their order without being neighbours.
    for (int i = 0; i < 50; ++i) go->AddComponent<Component>();
    auto& b = go->AddComponent<OnlyUpdate>("b", 2);
    go->AddComponent<OnlyUpdate>("a", -1);
    auto& doomed = go->AddComponent<OnlyUpdate>("doomed", 3);
    go->AddComponent<OnlyLate>();
    auto& c = go->AddComponent<Recorder>("c", 2);
    for (int i = 0; i < 50; ++i) go->AddComponent<Component>();
    Journal j;
    app.StepWithDelta(0.02f);
    // Update follows the orders -1, 2, 2, 3. b and c share the 2, and b was added first. Start
    // comes ahead of the first FixedUpdate.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c.Start", "c.FixedUpdate",
                                                 "a.Update", "b.Update", "c.Update", "doomed.Update",
                                                 "late.LateUpdate", "c.LateUpdate"}));

    Handle<Component> doomedHandle(&doomed);
    // Acts on the first call only: exchange returns the old value, false at first and true from
    // then on. At that moment a has run, so the place of "new", order 0, is already passed, while
    // doomed, order 3, is still to come.
    b.onUpdate = [&, done = false]() mutable {
        if (std::exchange(done, true)) return;
        go->AddComponent<OnlyUpdate>("new", 0);
        // Takes effect at once, unlike Destroy, so doomed is gone before its turn in the same
        // phase.
        app.DestroyNow(doomed);
    };
    j.lines.clear();
    // OnDisable runs inside this call, which is why it comes ahead of the lines of the frame.
    c.SetEnabled(false);
    app.StepWithDelta(0.02f);
    EXPECT_FALSE(doomedHandle.IsAlive());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c.OnDisable", "a.Update", "b.Update", "late.LateUpdate"}));

    j.lines.clear();
    c.SetEnabled(true);
    app.StepWithDelta(0.02f);
    // c does not start a second time. It is back behind b, whose order it shares, and "new" now
    // has its turn between a and b.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c.OnEnable", "c.FixedUpdate", "a.Update", "new.Update", "b.Update",
                                                 "c.Update", "late.LateUpdate", "c.LateUpdate"}));
}

// What one instance shows of its class (no Update of its own) holds for the instances that have
// not started yet, pooled ones among them, and not for a subclass that has one.
TEST(FrameOrder, AClassSeenIdleInAStepLeavesItForAllItsInstancesButNotForSubclasses) {
    // Has no Update, while Busy, derived from it, does. Whatever the engine concludes from a Plain
    // must not be applied to a Busy.
    struct Plain : Component {};
    struct Busy : Plain {
        explicit Busy(std::string tag) : tag(std::move(tag)) {}
        void Update() override { Note(tag + ".Update"); }
        std::string tag;
    };
    Application app;
    auto* first = GameObject::Create("first");
    first->AddComponent<Plain>();
    first->AddComponent<Busy>("first");
    // Woken and put away before its first frame, as a pool fills up.
    auto* pooled = GameObject::Create("pooled");
    pooled->AddComponent<Plain>();
    pooled->AddComponent<Busy>("pooled");
    // It has been awake but has not seen a frame, so its components have neither started nor been
    // updated when the others run.
    pooled->SetActive(false);
    Journal j;
    app.RunFrames(2);
    // One line for each of the two frames; the pooled object is silent.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"first.Update", "first.Update"}));

    pooled->SetActive(true);
    auto* late = GameObject::Create("late");
    late->AddComponent<Plain>();
    late->AddComponent<Busy>("late");
    j.lines.clear();
    app.RunFrames(2);
    // The pooled object runs ahead of the late one, in the place it got when it was created and
    // not when it was switched on again.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"first.Update", "pooled.Update", "late.Update", "first.Update",
                                                 "pooled.Update", "late.Update"}));
}

TEST(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndHandlesNotice) {
    Application app;
    auto* go = GameObject::Create("doomed");
    auto* child = GameObject::Create("child", go);
    auto& rec = child->AddComponent<Recorder>("d");
    Handle<GameObject> handle(go);
    Handle<Recorder> compHandle(&rec);
    Journal j;
    GameObject::Destroy(go);
    // Destroy only marks the object. It lives on until the destruction at the end of the frame.
    EXPECT_TRUE(handle.IsAlive());
    app.Step();
    EXPECT_FALSE(handle.IsAlive());
    // The component sits on a child, so destroying the parent took the whole tree below it.
    EXPECT_FALSE(compHandle.IsAlive());
    // Reaching through a handle whose target is gone names the type instead of reading freed memory.
    try {
        (void)compHandle->IsAwake();
        ADD_FAILURE() << "a destroyed target must not be reached";
    } catch (const MissingReferenceException& e) {
        EXPECT_NE(std::string(e.what()).find("Recorder' this handle refers to was destroyed"), std::string::npos)
            << e.what();
    }
    // A handle that never had a target throws the same exception as one whose target is gone.
    EXPECT_THROW((void)*Handle<Recorder>(), MissingReferenceException);
    EXPECT_LT(j.IndexOf("d.OnDisable"), j.IndexOf("d.OnDestroy"));
    // It still lived through the frame it was destroyed in.
    EXPECT_GE(j.IndexOf("d.Update"), 0);
    EXPECT_LT(j.IndexOf("d.Update"), j.IndexOf("d.OnDisable"));
}

TEST(Lifecycle, ExceptionsInCallbacksAreLoggedAndContained) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    Application app;
    LogCapture log;
    // Created before the Recorder and with the same order, so it throws first and the Recorder
    // shows that the phase went on.
    GameObject::Create("t")->AddComponent<Thrower>();
    Journal j;
    GameObject::Create("r")->AddComponent<Recorder>("r");
    app.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_TRUE(j.Has("r.Update"));
}

TEST(Scenes, SingleModeLoadsKeepPersistentObjects) {
    Application app;
    app.Scenes().RegisterBuiltInScene("One", [](Scene& s) { s.CreateObject("one")->AddComponent<Recorder>("one"); });
    app.Scenes().RegisterBuiltInScene("Two", [](Scene& s) { s.CreateObject("two"); });
    app.Scenes().LoadScene("One", SceneSource::BuiltIn);
    app.Step();
    // Created between the loads, so it starts in the scene "One" and has to be moved out before
    // that scene goes.
    auto* keeper = GameObject::Create("keeper");
    GameObject::DontDestroyOnLoad(keeper);
    // Found before the second load, so the handle can tell afterwards that the object went with
    // its scene.
    Handle<GameObject> one(app.Scenes().ActiveScene().FindObject("one"));
    ASSERT_TRUE(one.IsAlive());
    Journal j;
    auto op = app.Scenes().LoadScene("Two", SceneSource::BuiltIn);
    app.Step();
    EXPECT_TRUE(op->Succeeded());
    EXPECT_FALSE(one.IsAlive());
    EXPECT_TRUE(j.Has("one.OnDestroy"));
    EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Two");
    EXPECT_EQ(app.Scenes().PersistentScene().FindObject("keeper"), keeper);
}

TEST(Scenes, AdditiveScenesJoinTheLoadedOnesAndUnloadOneAtATime) {
    Application app;
    auto& scenes = app.Scenes();
    scenes.RegisterBuiltInScene("One", [](Scene& s) { s.CreateObject("one")->AddComponent<Recorder>("one"); });
    scenes.RegisterBuiltInScene("Two", [](Scene& s) { s.CreateObject("two")->AddComponent<Recorder>("two"); });
    scenes.RegisterBuiltInScene("Three", [](Scene& s) { s.CreateObject("three"); });
    scenes.RegisterBuiltInScene("Broken", [](Scene& s) {
        s.CreateObject("broken")->AddComponent<Recorder>("broken");
        // Reports the failure without an exception, after an object has already been created, so
        // the scene fails half built.
        s.Fail("its scope cannot be built");
    });
    scenes.LoadScene("One", SceneSource::BuiltIn);
    app.Step();
    // Kept as an address, so the test can tell the same scene from another of the same name.
    Scene* one = &scenes.ActiveScene();
    auto two = scenes.LoadScene("Two", SceneSource::BuiltIn, LoadSceneMode::Additive);
    app.Step();
    ASSERT_TRUE(two->Succeeded());
    EXPECT_EQ(&scenes.ActiveScene(), one) << "the first scene stays active";
    EXPECT_EQ(scenes.LoadedScenes(), (std::vector<Scene*>{one, two->GetScene()}));
    {
        // In a block of its own because its destructor clears the global pointer. If it lived on,
        // it would do so while the next Journal was in use.
        Journal j;
        app.Step();
        EXPECT_TRUE(j.Has("one.Update") && j.Has("two.Update")) << "every loaded scene is updated";
    }

    auto broken = scenes.LoadScene("Broken", SceneSource::BuiltIn, LoadSceneMode::Additive);
    app.Step();
    EXPECT_EQ(broken->Error(), "its scope cannot be built");
    // "One" and "Two" are left; the half-built scene was not added.
    EXPECT_EQ(scenes.LoadedScenes().size(), 2u) << "a failed additive load leaves the others alone";

    Handle<GameObject> twoObject(two->GetScene()->FindObject("two"));
    Journal j;
    auto unload = scenes.UnloadScene(*two->GetScene());
    // All three requests are made before a step. The first has not been carried out yet, so the
    // scene pointer is still good here, but the second comes too late for it. Without "Two" the
    // third would leave no scene at all and is refused. The refusals are reported through the
    // operations.
    auto again = scenes.UnloadScene(*two->GetScene());
    auto only = scenes.UnloadScene(*one);
    EXPECT_FALSE(unload->IsDone());
    app.Step();
    EXPECT_TRUE(unload->Succeeded());
    EXPECT_FALSE(twoObject.IsAlive());
    EXPECT_TRUE(j.Has("two.OnDestroy"));
    // The refused unload has not touched the scene's objects.
    EXPECT_FALSE(j.Has("one.OnDestroy"));
    EXPECT_EQ(again->Error(), "the scene \"Two\" is not loaded");
    EXPECT_EQ(only->Error(), "the scene \"One\" is the only one loaded");
    EXPECT_EQ(scenes.LoadedScenes(), std::vector<Scene*>{one});

    // The active scene may go while another is loaded; a single load then replaces them all.
    auto back = scenes.LoadScene("Two", SceneSource::BuiltIn, LoadSceneMode::Additive);
    app.Step();
    scenes.UnloadScene(*one);
    app.Step();
    // The scene that is left takes over as the active one.
    EXPECT_EQ(&scenes.ActiveScene(), back->GetScene());
    scenes.LoadScene("One", SceneSource::BuiltIn, LoadSceneMode::Additive);
    // Both loads wait for the same step. The additive one was asked for first, and the single load
    // after it leaves neither that scene nor "Two".
    auto three = scenes.LoadScene("Three", SceneSource::BuiltIn);
    app.Step();
    EXPECT_EQ(scenes.LoadedScenes(), std::vector<Scene*>{three->GetScene()});
}

TEST(Scenes, AFailedLoadKeepsTheCurrentSceneAndCarriesTheMessage) {
    Application app;
    // The text of an exception thrown while building becomes the error of the operation.
    app.Scenes().RegisterBuiltInScene("Bad", [](Scene&) { throw std::runtime_error("broken file"); });
    // No scene has been loaded yet, but a new application already has an active one that takes
    // objects.
    auto* stays = GameObject::Create("stays");
    Handle<GameObject> h(stays);
    auto bad = app.Scenes().LoadScene("Bad", SceneSource::BuiltIn);
    // An unknown name gives an operation that fails in the step, just like a scene that cannot be
    // built.
    auto missing = app.Scenes().LoadScene("Nowhere", SceneSource::BuiltIn);
    app.Step();
    EXPECT_TRUE(bad->IsDone());
    EXPECT_FALSE(bad->Succeeded());
    EXPECT_EQ(bad->Error(), "broken file");
    EXPECT_NE(missing->Error().find("Nowhere"), std::string::npos);
    EXPECT_TRUE(h.IsAlive());
}

TEST(Scenes, CallbacksRunUnderTheirSceneAsOwner) {
    Application app;
    // A value that is neither null nor a real scene, so a Start that never ran cannot pass for one
    // that saw no owner. It is only compared, never followed.
    Scene* seen = reinterpret_cast<Scene*>(1);
    struct Probe : Component {
        // Points to a variable of the test, which must stay alive until Start has run.
        Scene** out;
        explicit Probe(Scene** o) : out(o) {}
        void Start() override { *out = Application::Current().CurrentOwner(); }
    };
    app.Scenes().RegisterBuiltInScene("S", [&](Scene& s) { s.CreateObject("p")->AddComponent<Probe>(&seen); });
    auto op = app.Scenes().LoadScene("S", SceneSource::BuiltIn);
    app.Step();
    EXPECT_EQ(seen, op->GetScene());
    // Outside the callbacks there is no owner.
    EXPECT_EQ(app.CurrentOwner(), nullptr);
}

TEST(Objects, ComponentQueriesFollowHierarchyOrderAndInterfaces) {
    // Not a component itself: a query may ask for any type that a component also derives from.
    struct IMark {
        virtual ~IMark() = default;
    };
    struct Mark : Component, IMark {
        int id;
        explicit Mark(int i) : id(i) {}
    };
    Application app;
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    auto* a1 = GameObject::Create("a1", a);
    b->AddComponent<Mark>(3);
    a1->AddComponent<Mark>(2);
    // Switches off a1 with it, as that is a child of a.
    a->SetActive(false);
    // By default inactive objects are skipped, which leaves the 3 on b. With true the search goes
    // down the hierarchy in order and meets a1, with the 2, ahead of b.
    EXPECT_EQ(root->GetComponentInChildren<Mark>()->id, 3);
    EXPECT_EQ(root->GetComponentInChildren<Mark>(true)->id, 2);
    EXPECT_EQ(root->GetComponentsInChildren<IMark>(true).size(), 2u);
    // The search upwards begins at the object itself, where the Mark sits.
    EXPECT_EQ(a1->GetComponentInParent<Mark>()->id, 2);
    EXPECT_EQ(root->transform().Find("a/a1"), &a1->transform());
}

TEST(Objects, ReparentingKeepsOrResetsTheWorldPose) {
    Application app;
    auto* parent = GameObject::Create("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    auto* child = GameObject::Create("c");
    child->transform().SetPosition({10, 2, 0});
    // With true the child stays where it is in the world and its local pose is worked out anew. It
    // lies (0, 2) from the parent; turned back by 90 degrees that is (2, 0), and divided by the
    // scale of 2 it is (1, 0).
    child->transform().SetParent(&parent->transform(), true);
    Vector3 p = child->transform().Position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(child->transform().LocalPosition().x, 1, 1e-5);
    auto* other = GameObject::Create("o");
    other->transform().SetLocalPosition({1, 0, 0});
    // With false the local pose is kept and the object jumps. (1, 0) doubles to (2, 0), turns to
    // (0, 2) and ends at (10, 2) in the world.
    other->transform().SetParent(&parent->transform(), false);
    EXPECT_NEAR(other->transform().Position().y, 2, 1e-5);
    uint64_t stamp = other->transform().ChangeStamp();
    parent->transform().SetPosition({0, 0, 0});
    // The stamp of a child changes when only its parent moves, so it can be used to notice a new
    // world pose.
    EXPECT_NE(other->transform().ChangeStamp(), stamp);
}

TEST(Objects, LayerChangesAreAnnouncedAndValidated) {
    Application app;
    auto* go = GameObject::Create("l");
    // No layer has this number, so the 0 seen later must come from the callback.
    int seenPrevious = -1;
    app.layerChanged.Add([&](GameObject&, int previous) { seenPrevious = previous; }).Forget();
    go->SetLayer(7);
    EXPECT_EQ(seenPrevious, 0);
    // Layers go from 0 to 31. The refused value leaves the layer at 7.
    EXPECT_THROW(go->SetLayer(32), std::out_of_range);
    EXPECT_EQ(go->Layer(), 7);
}

namespace {

// A LateUpdate that only follows where its object is, journalled with the frame it ran in.
struct Follower : Component {
    explicit Follower(std::string tag, bool moveSelf = false) : tag(std::move(tag)), moveSelf(moveSelf) {}
    // Asks the engine for the special treatment, so this has to happen before the first
    // LateUpdate.
    void Awake() override { RunLateUpdateOnlyAfterMoves(); }
    void LateUpdate() override {
        Note(tag + "@" + std::to_string(Time::FrameCount()));
        // Changes its own transform during the call. After an outside change to 5 degrees this
        // really turns it back, and still it must not bring about another call.
        if (moveSelf) transform().SetRotation(0.f);
    }
    std::string tag;
    bool moveSelf;
};

// The ordinary kind, called in every frame. Its lines count the frames in the journal and show the
// places of the followers among the others.
struct EveryLate : Component {
    int order = 0;
    int ExecutionOrder() const override { return order; }
    void LateUpdate() override { Note("every"); }
};

}  // namespace

TEST(FrameOrder, ALateUpdateThatFollowsMovesRunsOnlyAfterItsObjectOrAParentMoved) {
    Application app;
    auto* root = GameObject::Create("root");
    auto* item = GameObject::Create("item", root);
    auto* badge = GameObject::Create("badge", item);
    auto* below = GameObject::Create("below", badge);
    auto* other = GameObject::Create("other");
    badge->AddComponent<Follower>("badge", true);
    other->AddComponent<EveryLate>();
    Journal j;
    // Once after it is enabled; what it changes itself does not call it again.
    app.RunFrames(3);
    // The frame count starts at 0, so the single call falls in the very first frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"badge@0", "every", "every", "every"}));

    // A change on the way up calls it in the next LateUpdate, once; a change below it or
    // elsewhere does not.
    const std::vector<std::pair<std::function<void()>, bool>> changes = {
        {[&] { item->transform().SetPosition({1.f, 0.f, 0.f}); }, true},
        {[&] { root->transform().SetLocalScale({2.f, 2.f, 1.f}); }, true},
        {[&] { badge->transform().SetLocalRotation(5.f); }, true},
        {[&] { below->transform().SetLocalPosition({0.f, 1.f, 0.f}); }, false},
        {[&] { other->transform().SetPosition({3.f, 0.f, 0.f}); }, false},
    };
    // Runs two frames after each change: the first shows whether the follower was called, the
    // second that one change calls it no more than once.
    for (size_t i = 0; i < changes.size(); ++i) {
        j.lines.clear();
        changes[i].first();
        // Read between two frames, the count is the number of the frame that runs next.
        const std::string next = "badge@" + std::to_string(Time::FrameCount());
        app.RunFrames(2);
        EXPECT_EQ(j.lines, changes[i].second ? (std::vector<std::string>{next, "every", "every"})
                                             : (std::vector<std::string>{"every", "every"}))
            << "change " << i;
    }

    // Moved under a new parent, it follows that one and no longer the old.
    auto* holder = GameObject::Create("holder");
    badge->transform().SetParent(&holder->transform());
    // The new parent may itself count as a move, so one frame passes before the journal is
    // cleared.
    app.RunFrames(1);
    j.lines.clear();
    item->transform().SetPosition({4.f, 0.f, 0.f});
    app.RunFrames(1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"every"}));
    holder->transform().SetPosition({0.f, 2.f, 0.f});
    app.RunFrames(1);
    // One "every" from the frame before, which was not cleared, then the follower and another
    // "every".
    EXPECT_EQ(j.lines.size(), 3u);

    // Put away while its parent moves, it runs once when it is back.
    badge->SetActive(false);
    holder->transform().SetPosition({0.f, 3.f, 0.f});
    // Two frames pass while it is away, and the lines are dropped before it returns.
    app.RunFrames(2);
    j.lines.clear();
    badge->SetActive(true);
    const std::string back = "badge@" + std::to_string(Time::FrameCount());
    app.RunFrames(2);
    EXPECT_EQ(j.lines, (std::vector<std::string>{back, "every", "every"}));

    // Gone, it leaves nothing behind on the transforms it followed.
    GameObject::Destroy(badge);
    // Destruction waits for the end of the frame, so one frame is run before the parents are
    // moved.
    app.RunFrames(1);
    j.lines.clear();
    holder->transform().SetPosition({0.f, 4.f, 0.f});
    // Both the last parent and the one before it are moved, as the follower had been below each of
    // them.
    item->transform().SetPosition({0.f, 4.f, 0.f});
    app.RunFrames(1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"every"}));
}

TEST(FrameOrder, FollowersThatMovedRunInLiveOrderAmongTheOthers) {
    Application app;
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    auto* c = GameObject::Create("c", root);
    a->AddComponent<Follower>("a");
    b->AddComponent<EveryLate>();
    c->AddComponent<Follower>("c");
    // Uses up the call each follower gets after it is enabled.
    app.RunFrames(2);
    Journal j;
    root->transform().SetPosition({1.f, 0.f, 0.f});
    const std::string f = std::to_string(Time::FrameCount());
    app.RunFrames(1);
    // One move of the root reaches both followers. They are called in creation order with the
    // ordinary component between them, not as a group of their own.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a@" + f, "every", "c@" + f}));

    // Moved by a LateUpdate that runs before it, a follower runs in the same frame; moved by
    // one that runs after it, in the next.
    struct Mover : Component {
        GameObject* target = nullptr;
        int order = 0;
        int ExecutionOrder() const override { return order; }
        void LateUpdate() override {
            Transform& t = target->transform();
            // Adds to the position instead of setting it, so there is a real move in every frame.
            t.SetLocalPosition(t.LocalPosition() + Vector3{0.f, 1.f, 0.f});
        }
    };
    auto& early = GameObject::Create("early")->AddComponent<Mover>();
    early.target = c;
    early.order = -1;
    app.RunFrames(1);
    j.lines.clear();
    const std::string g = std::to_string(Time::FrameCount());
    app.RunFrames(1);
    // The mover has the order -1 and c has 0, so c sees the move in the frame it is made in. a was
    // not moved and stays silent.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"every", "c@" + g}));
    // Stops the first mover, so that c drops out of the next comparison.
    early.gameObject().SetActive(false);
    auto& late = GameObject::Create("late")->AddComponent<Mover>();
    late.target = a;
    late.order = 1;
    // Two frames, so that the one checked below has a full frame with the late mover behind it.
    app.RunFrames(2);
    j.lines.clear();
    const std::string h = std::to_string(Time::FrameCount());
    app.RunFrames(1);
    // The mover has the order 1 and runs after a, so this call answers the move made in the frame
    // before. The move made in this frame is left for the next.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a@" + h, "every"}));
}
