/*
 * Tests typed message channels on a bus: handlers append a label and the message value to one
 * shared vector, and most tests compare that vector with the expected calls in order. A
 * synchronous publish is checked right after the call, while an async one returns a task that may
 * need the application stepped until it is done. The tests also change subscriptions, throw, and
 * destroy the bus in the middle of a dispatch. The last two cover the owner a handler runs under
 * and the process-wide pipe, which forwards to whichever bus was given to SetProvider.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bus/GlobalMessagePipe.h"
#include "bus/MessageBus.h"
#include "core/Application.h"
#include "core/Log.h"
#include "tasks/Tasks.h"

namespace BusTests {
namespace {

using namespace Engine;

struct Ping {
    int value = 0;
};
struct Pong {
    int value = 0;
};

// Members are destroyed in reverse order, so the bus goes before the application and the log
// capture goes last. Subscriptions are locals of the test bodies and end before the fixture does,
// which keeps the captured this valid.
class Bus : public ::testing::Test {
protected:
    Bus() { logs.SetSilent(true); }
    LogCapture logs;
    Application app;
    MessageBus bus;
    std::vector<std::string> got;

    // The name is captured by value because the argument is gone by the time a message arrives.
    // The caller has to keep the returned Subscription, since the handler stops when it is
    // destroyed.
    Subscription SyncRecorder(MessageBus& b, const std::string& name) {
        return b.Subscriber<Ping>().Subscribe([this, name](const Ping& p) { got.push_back(name + std::to_string(p.value)); });
    }
    // The handler is a coroutine that never awaits, so a publish to it is expected to be complete
    // as soon as PublishAsync returns.
    Subscription AsyncRecorder(MessageBus& b, const std::string& name) {
        return b.AsyncSubscriber<Ping>().Subscribe([this, name](const Ping& p, CancellationToken) -> Task<> {
            got.push_back(name + std::to_string(p.value));
            co_return;
        });
    }
};

TEST_F(Bus, SyncAndAsyncChannelsAndScopesAreSeparate) {
    MessageBus sceneBus;
    auto a = SyncRecorder(bus, "root sync ");
    auto b = AsyncRecorder(bus, "root async ");
    auto c = SyncRecorder(sceneBus, "scene sync ");
    auto d = bus.Subscriber<Pong>().Subscribe([this](const Pong&) { got.push_back("pong"); });

    struct Case {
        const char* name;
        std::function<void()> publish;
        std::vector<std::string> expected;
    };
    // Each row publishes a different number, so the recorded text shows which publish reached
    // which handler. The fourth row publishes where only a synchronous handler exists: the task
    // must already have succeeded, with nothing recorded.
    const Case cases[] = {
        {"sync publish", [&] { bus.Publisher<Ping>().Publish({1}); }, {"root sync 1"}},
        {"async publish", [&] { EXPECT_TRUE(bus.AsyncPublisher<Ping>().PublishAsync({2}).IsSucceeded()); }, {"root async 2"}},
        {"another scope", [&] { sceneBus.Publisher<Ping>().Publish({3}); }, {"scene sync 3"}},
        {"async on a scope without async handlers",
         [&] { EXPECT_TRUE(sceneBus.AsyncPublisher<Ping>().PublishAsync({4}).IsSucceeded()); }, {}},
        {"another type", [&] { bus.Publisher<Pong>().Publish({5}); }, {"pong"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        got.clear();
        k.publish();
        EXPECT_EQ(got, k.expected);
    }
}

TEST_F(Bus, HandlersMaySubscribeAndUnsubscribeDuringADispatch) {
    Subscription second, third, added;
    // The lambda captures by reference because second and added receive their subscriptions only
    // after it is created.
    auto first = bus.Subscriber<Ping>().Subscribe([&](const Ping& p) {
        got.push_back("first" + std::to_string(p.value));
        if (p.value == 1) {
            // second has not had its turn yet for message 1, so disposing it here must keep it
            // from being called at all.
            second.Dispose();
            // A handler added during a dispatch must not see the message under way; it first
            // records message 2, as "added2".
            added = SyncRecorder(bus, "added");
        }
    });
    second = SyncRecorder(bus, "second");
    third = bus.Subscriber<Ping>().Subscribe([&](const Ping& p) {
        got.push_back("third" + std::to_string(p.value));
        third.Dispose();  // itself
    });
    bus.Publisher<Ping>().Publish({1});
    EXPECT_EQ(got, (std::vector<std::string>{"first1", "third1"}));
    got.clear();
    bus.Publisher<Ping>().Publish({2});
    EXPECT_EQ(got, (std::vector<std::string>{"first2", "added2"}));
    // Of the four handlers subscribed, second and third are disposed, which leaves first and
    // added.
    EXPECT_EQ(bus.Broker<Ping>().SubscriberCount(), 2u);
}

TEST_F(Bus, SubscriptionsEndWhenDisposedOrWhenTheirBusGoes) {
    auto kept = SyncRecorder(bus, "kept");
    {
        // Leaving this block destroys the subscription, so the publish further down records only
        // "kept1".
        auto temporary = SyncRecorder(bus, "temporary");
        EXPECT_TRUE(temporary.IsActive());
    }
    Subscription outliving;
    {
        MessageBus shortLived;
        outliving = SyncRecorder(shortLived, "gone");
        EXPECT_TRUE(outliving.IsActive());
    }
    EXPECT_FALSE(outliving.IsActive());
    // Disposing after the bus has gone must be harmless, because a subscription can outlive its
    // bus.
    outliving.Dispose();
    bus.Publisher<Ping>().Publish({1});
    EXPECT_EQ(got, (std::vector<std::string>{"kept1"}));

    // A handler may even destroy the bus it is dispatched from.
    auto doomed = std::make_unique<MessageBus>();
    // The reset runs while Publish is still on the stack, so the dispatch must return normally
    // without relying on the destroyed bus.
    auto first = doomed->Subscriber<Ping>().Subscribe([&](const Ping&) { doomed.reset(); });
    auto second = SyncRecorder(*doomed, "after");
    doomed->Publisher<Ping>().Publish({2});
    EXPECT_FALSE(doomed);
    EXPECT_FALSE(first.IsActive());
}

TEST_F(Bus, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    // The throwing handler subscribes first, so "good1" proves that the dispatch went on past the
    // exception and that it did not leave Publish.
    auto bad = bus.Subscriber<Ping>().Subscribe([](const Ping&) { throw std::runtime_error("handler fault"); });
    auto good = SyncRecorder(bus, "good");
    bus.Publisher<Ping>().Publish({1});
    EXPECT_EQ(got, (std::vector<std::string>{"good1"}));
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "handler fault"));
}

TEST_F(Bus, AsyncPublishCompletesWhenEveryHandlerTaskHas) {
    std::vector<int> seen;
    // This handler subscribes first yet finishes last. The order {70, 7} therefore shows that
    // handlers overlap instead of each waiting for the one before.
    auto slow = bus.AsyncSubscriber<Ping>().Subscribe([&](const Ping& p, CancellationToken token) -> Task<> {
        co_await Delay(0.1, token);
        seen.push_back(p.value);  // the message outlives the handler's suspension
    });
    auto quick = bus.AsyncSubscriber<Ping>().Subscribe([&](const Ping& p, CancellationToken token) -> Task<> {
        co_await Frames(2, token);
        seen.push_back(p.value * 10);
    });
    // The message is a temporary, but the handlers read it through a reference frames later, so
    // the publish has to keep the value alive until they finish.
    Task<> publish = bus.AsyncPublisher<Ping>().PublishAsync(Ping{7});
    int frames = 0;
    while (!publish.IsDone() && frames < 100) {
        app.Step();
        ++frames;
    }
    EXPECT_TRUE(publish.IsSucceeded());
    // The publish lasts as long as its slowest handler: the 0.1 second delay takes six steps,
    // while the two-frame wait ends earlier.
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(seen, (std::vector<int>{70, 7}));

    // Disposing a subscription while its handler runs leaves the handler to finish safely.
    seen.clear();
    publish = bus.AsyncPublisher<Ping>().PublishAsync(Ping{8});
    slow.Dispose();
    app.RunFrames(6);
    EXPECT_TRUE(publish.IsSucceeded());
    EXPECT_EQ(seen, (std::vector<int>{80, 8}));

    // A faulting handler faults the publish; the token reaches the handlers.
    auto failing = bus.AsyncSubscriber<Ping>().Subscribe([](const Ping&, CancellationToken) -> Task<> {
        co_await NextFrame();
        throw std::runtime_error("async handler fault");
    });
    CancellationTokenSource source;
    // Only quick and failing take this message, as slow is disposed. One throws after a frame and
    // the other has its two-frame wait cancelled; the publish must end as faulted, not as
    // cancelled.
    publish = bus.AsyncPublisher<Ping>().PublishAsync(Ping{9}, source.Token());
    app.Step();
    source.Cancel();
    app.Step();
    ASSERT_TRUE(publish.IsFaulted());
    EXPECT_EQ(detail::DescribeException(publish.Exception()), "async handler fault");
}

// The test waits ten frames here and never steps the application, so the task is still alive when
// it is counted.
Task<> Wait(int frames) { co_await Frames(frames); }

TEST_F(Bus, HandlersRunUnderTheOwnerThatSubscribedThem) {
    Scene& persistent = app.Scenes().PersistentScene();
    Task<> started;
    Subscription sub;
    {
        // The scope covers only the subscribing, and the publish happens after it ends. Finding
        // the task counted under the persistent scene shows that the owner is stored with the
        // subscription.
        Application::OwnerScope scope(app, &persistent);
        sub = bus.Subscriber<Ping>().Subscribe([&](const Ping&) { started = Wait(10); });
    }
    bus.Publisher<Ping>().Publish({1});
    EXPECT_EQ(app.GetService<TaskScheduler>().LiveTaskCount(&persistent), 1u);
}

TEST_F(Bus, TheGlobalPipeReachesTheProviderBus) {
    // The provider is process-wide, so it is cleared first to make the result independent of tests
    // that ran before.
    GlobalMessagePipe::SetProvider(nullptr);
    EXPECT_THROW(GlobalMessagePipe::GetPublisher<Ping>(), std::logic_error);
    {
        MessageBus root;
        GlobalMessagePipe::SetProvider(&root);
        auto sub = SyncRecorder(root, "global");
        GlobalMessagePipe::GetPublisher<Ping>().Publish({1});
        // Comparing addresses shows that the pipe hands out the bus's own subscriber object.
        EXPECT_EQ(&GlobalMessagePipe::GetSubscriber<Ping>(), &root.Subscriber<Ping>());
        EXPECT_EQ(got, (std::vector<std::string>{"global1"}));
    }
    // Nobody resets the provider here; destroying root must have cleared it, or the pipe would
    // keep a dangling pointer.
    EXPECT_FALSE(GlobalMessagePipe::IsSet());
}

}  // namespace
}  // namespace BusTests
