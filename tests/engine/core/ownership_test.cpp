/*
 * Checks that subscriptions, tweens and tasks end with the component or source they are tied to,
 * and that work placed elsewhere survives. A component registers its handlers and starts its tasks
 * in Start, and these write to a Trace held by the test, which can still be read once the
 * component is gone. Destroy only marks an object, so a Step must follow before the effects can be
 * checked. Later tests turn to tokens that outlive their source and to the order of a scene's
 * objects after removals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bus/MessageBroker.h"
#include "core/Application.h"
#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "tasks/Tasks.h"
#include "tween/Tween.h"
#include "tween/TweenRunner.h"
#include "ui/VisualElement.h"

using namespace Engine;

namespace {

struct Ping {
    int n = 0;
};

// What a component's owned work left behind, read after the component is gone.
struct Trace {
    bool resumed = false;
    bool canceledCatchRan = false;
    int frameDestroyed = 0;
    int pings = 0;
    int hookRuns = 0;
    int busMessages = 0;
    int clicks = 0;
    float tweened = 0.f;
    bool sceneFlowFinished = false;
    bool outsideWaitCanceled = false;
};

// As a local in a coroutine, this counts the end of its frame however that comes about: by return,
// by exception, or by destruction while suspended. The counter is held by reference and must
// outlive the frame.
struct FrameGuard {
    explicit FrameGuard(int& n) : count(n) {}
    ~FrameGuard() { ++count; }
    int& count;
};

// Everything it touches is held by reference and must outlive it. Its handlers capture this, so
// each is bound with OwnedBy; one left behind would call into a destroyed component.
class Owner : public Component {
public:
    Owner(Trace& t, Event<>& ping, MessageBroker<Ping>& bus, UI::VisualElement& button)
        : _t(t), _ping(ping), _bus(bus), _button(button) {}

    void Start() override {
        _ping.Add([this] { ++_t.pings; }).OwnedBy(*this);
        Application::Current().AddHook(FramePhase::Update, [this] { ++_t.hookRuns; }).OwnedBy(*this);
        _bus.Subscribe([this](const Ping&) { ++_t.busMessages; }).OwnedBy(*this);
        _button.RegisterCallback<UI::ClickEvent>([this](UI::ClickEvent&) { ++_t.clicks; }).OwnedBy(*this);
        Wait().Forget();
        // Wait, called directly from Start, belongs to this component and dies with it. This flow
        // is handed to the scene instead, so it can finish after the component is destroyed.
        RunUnderScene([this] { return SceneFlow(_t); }).Forget();
    }

private:
    Task<> Wait() {
        FrameGuard guard(_t.frameDestroyed);
        Tween::Float(0.f, 1.f, 10.f, [this](float v) { _t.tweened = v; }).OwnedBy(*this);
        try {
            co_await Delay(1.0);
        } catch (const OperationCanceled&) {
            _t.canceledCatchRan = true;
            // Without the rethrow a cancelled wait would run on and set resumed as if the delay
            // had elapsed.
            throw;
        }
        _t.resumed = true;
    }
    // Reads nothing of the component after its first wait: it is allowed to outlive it.
    static Task<> SceneFlow(Trace& t) {
        co_await Delay(0.5);
        t.sceneFlowFinished = true;
    }

    Trace& _t;
    Event<>& _ping;
    MessageBroker<Ping>& _bus;
    UI::VisualElement& _button;
};

// Started from the test body, so no component owns it and the token is its only tie to one.
// Cancellation therefore arrives as an exception at the wait, which is caught here so that the
// task ends normally.
Task<> WaitOutside(CancellationToken token, Trace& t) {
    try {
        co_await Delay(100.0, token);
    } catch (const OperationCanceled&) {
        t.outsideWaitCanceled = true;
    }
}

class ComponentOwnership : public ::testing::Test {
protected:
    ComponentOwnership() { logs.SetSilent(true); }
    // Declared before app, so it is built first and destroyed last, and still exists while the
    // application shuts down.
    LogCapture logs;
    Application app;
};

TEST_F(ComponentOwnership, ADestroyedComponentsTasksNeverResumeAndWhatItOwnedGoesWithIt) {
    Trace t;
    Event<> ping;
    MessageBroker<Ping> bus;
    auto button = std::make_shared<UI::VisualElement>();
    GameObject* go = GameObject::Create("owner");
    auto& owner = go->AddComponent<Owner>(t, ping, bus, *button);
    // Start has to run first; until then nothing is subscribed and the events sent below would
    // reach no one.
    app.RunFrames(3);
    WaitOutside(owner.DestroyCancellationToken(), t).Forget();
    ping.Invoke();
    bus.Publish(Ping{});
    UI::ClickEvent click;
    button->SendEvent(click);
    ASSERT_EQ(t.pings, 1);
    ASSERT_EQ(t.busMessages, 1);
    ASSERT_EQ(t.clicks, 1);
    ASSERT_GT(t.hookRuns, 0);
    ASSERT_GT(t.tweened, 0.f);
    ASSERT_EQ(app.GetService<TweenRunner>().RunningCount(), 1);
    // The three are Wait, SceneFlow and WaitOutside, all still suspended in their delays.
    ASSERT_EQ(app.GetService<TaskScheduler>().LiveTaskCount(), 3u);

    GameObject::Destroy(go);
    app.Step();
    EXPECT_EQ(t.frameDestroyed, 1) << "the owned task's frame is destroyed with the component";
    EXPECT_FALSE(t.canceledCatchRan) << "an owned task takes no further step, not even a catch";
    EXPECT_TRUE(t.outsideWaitCanceled) << "the destroy token reaches work the component does not own";
    EXPECT_EQ(app.GetService<TweenRunner>().RunningCount(), 0);
    EXPECT_EQ(ping.Count(), 0u);
    EXPECT_EQ(bus.SubscriberCount(), 0u);
    EXPECT_FALSE(button->HasCallbacks(UI::EventTypeOf<UI::ClickEvent>()));

    // Unlike the event counters, these two grow with each frame, so the values after destruction
    // serve as the baseline for the frames below.
    const int hookRuns = t.hookRuns;
    const float tweened = t.tweened;
    ping.Invoke();
    bus.Publish(Ping{});
    button->SendEvent(click);
    // The run has to pass the delays of 0.5 and 1.0; otherwise an unset resumed would prove
    // nothing.
    app.RunFrames(90);
    EXPECT_FALSE(t.resumed);
    EXPECT_EQ(t.pings, 1);
    EXPECT_EQ(t.busMessages, 1);
    EXPECT_EQ(t.clicks, 1);
    EXPECT_EQ(t.hookRuns, hookRuns);
    EXPECT_EQ(t.tweened, tweened);
    EXPECT_TRUE(t.sceneFlowFinished) << "a flow started under the scene outlives its starter";
    EXPECT_EQ(app.GetService<TaskScheduler>().LiveTaskCount(), 0u);
}

// Started from the component's callbacks while it is being destroyed: nothing is left for it to own.
class StartsOnDestroy : public Component {
public:
    explicit StartsOnDestroy(bool& done) : _done(done) {}
    void OnDestroy() override { Later(_done).Forget(); }

private:
    static Task<> Later(bool& done) {
        co_await NextFrame();
        done = true;
    }
    bool& _done;
};

TEST_F(ComponentOwnership, ATaskStartedWhileTheComponentIsDestroyedBelongsToItsScene) {
    bool done = false;
    GameObject* go = GameObject::Create("leaving");
    go->AddComponent<StartsOnDestroy>(done);
    app.Step();
    GameObject::Destroy(go);
    // The first frame destroys the object at its end, and OnDestroy starts Later; the second gets
    // it past NextFrame.
    app.RunFrames(2);
    EXPECT_TRUE(done);
}

TEST_F(ComponentOwnership, TheDestroyTokenFiresWhenTheComponentIsDestroyed) {
    GameObject* go = GameObject::Create("gone");
    auto& c = go->AddComponent<Component>();
    app.Step();
    // Taken while c is still valid, since the reference dangles after the Step that destroys the
    // object, whereas the token can still be asked.
    CancellationToken token = c.DestroyCancellationToken();
    GameObject::Destroy(go);
    EXPECT_FALSE(token.IsCancellationRequested()) << "destruction is deferred to the end of the frame";
    app.Step();
    EXPECT_TRUE(token.IsCancellationRequested());
}

// Each source hands back the same token; each is destroyed before its token.
TEST(SubscriptionTokens, ATokenDisposedAfterItsSourceIsInactiveAndSafe) {
    struct Case {
        const char* source;
        std::function<void(Subscription&, std::function<void()>&)> make;  // fills the token and the destroyer
    };
    std::vector<Case> cases = {
        {"event",
         [](Subscription& token, std::function<void()>& destroy) {
             // The local pointer goes when this function returns, leaving the closure's copy as
             // the sole owner. The closure is mutable so that calling it can reset that copy and
             // free the event.
             auto event = std::make_shared<Event<int>>();
             token = event->Add([](int) {});
             destroy = [event]() mutable { event.reset(); };
         }},
        {"bus",
         [](Subscription& token, std::function<void()>& destroy) {
             auto bus = std::make_shared<MessageBroker<Ping>>();
             token = bus->Subscribe([](const Ping&) {});
             destroy = [bus]() mutable { bus.reset(); };
         }},
        {"ui element",
         [](Subscription& token, std::function<void()>& destroy) {
             auto element = std::make_shared<UI::VisualElement>();
             token = element->RegisterCallback<UI::ClickEvent>([](UI::ClickEvent&) {});
             destroy = [element]() mutable { element.reset(); };
         }},
        {"frame hook",
         [](Subscription& token, std::function<void()>& destroy) {
             auto app = std::make_shared<Application>();
             token = app->AddHook(FramePhase::Update, [] {});
             destroy = [app]() mutable { app.reset(); };
         }},
        {"tween",
         [](Subscription& token, std::function<void()>& destroy) {
             auto app = std::make_shared<Application>();
             // The runner is a service of the application, so the tween's source goes when the
             // application does. No frame runs, so the tween is still unfinished then.
             token = app->GetService<TweenRunner>().OwnerToken(Tween::Delay(5.f));
             destroy = [app]() mutable { app.reset(); };
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.source);
        Subscription token;
        std::function<void()> destroy;
        c.make(token, destroy);
        destroy();
        // The lambda kept the last reference: destroying it frees the source.
        destroy = nullptr;
        EXPECT_FALSE(token.IsActive());
        // Disposing must not reach into the freed source, and a second call must do no harm.
        token.Dispose();
        token.Dispose();
        Subscription moved = std::move(token);
        EXPECT_FALSE(moved.IsActive());
    }
}

TEST(SubscriptionTokens, DisposingRemovesTheHandlerAndForgettingKeepsItForTheSourcesLife) {
    Event<> ping;
    int a = 0, b = 0;
    Subscription first = ping.Add([&] { ++a; });
    ping.Add([&] { ++b; }).Forget();
    ping.Invoke();
    EXPECT_TRUE(first.IsActive());
    first.Dispose();
    ping.Invoke();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(first.IsActive());
}

// Objects leave their scene in constant time; the order of what remains is the creation order.
TEST(DestroyPath, DestroyingManyObjectsKeepsTheRemainingOnesInCreationOrder) {
    LogCapture logs;
    logs.SetSilent(true);
    Application app;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 60; ++i) objects.push_back(GameObject::Create("o" + std::to_string(i)));
    // Its parent is o59, and 59 % 3 is 2, so the child is destroyed along with it. The survivors
    // are o0, o3 and so on to o57, 20 in all.
    GameObject* child = GameObject::Create("child", objects[59]);
    app.Step();
    for (int i = 0; i < 60; ++i)
        if (i % 3 != 0) GameObject::Destroy(objects[i]);
    app.Step();
    Scene& scene = app.Scenes().ActiveScene();
    std::vector<std::string> names;
    for (GameObject* root : scene.RootObjects()) names.push_back(root->Name());
    std::vector<std::string> expected;
    for (int i = 0; i < 60; i += 3) expected.push_back("o" + std::to_string(i));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(scene.ObjectCount(), expected.size());
    EXPECT_EQ(scene.FindObject("child"), nullptr);
    (void)child;
    GameObject* late = GameObject::Create("late");
    // Removing the first object is the telling case: filling the gap with the last one would be
    // quick but would move late to the front. One added and one removed leaves the count at 20.
    GameObject::Destroy(objects[0]);
    app.Step();
    EXPECT_EQ(scene.RootObjects().back(), late);
    EXPECT_EQ(scene.ObjectCount(), expected.size());
}

}  // namespace
