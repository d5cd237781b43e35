/*
 * Tests the dependency container by building small scope trees and comparing the addresses, events
 * and error texts that come out. Registrations go into a ContainerBuilder, Build turns them into a
 * scope, and child scopes fall back to their parent for types they lack. Fixture types note their
 * construction and destruction in a journal reached through one global pointer, which is how
 * disposal order becomes visible. The groups cover lifetimes, nesting, ownership, failures,
 * disposal, build callbacks, injection and replacement.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "di/Container.h"

using namespace Engine;

namespace {

// Null outside an Events lifetime, so notes from tests that keep no journal are dropped.
std::vector<std::string>* g_events = nullptr;
void Note(const std::string& s) {
    if (g_events) g_events->push_back(s);
}
// Declare it before the containers it watches: locals die in reverse order, so their destructors
// still find the journal. Only one may be live at a time, since a second would take over the
// pointer and then null it.
struct Events {
    std::vector<std::string> lines;
    Events() { g_events = &lines; }
    ~Events() { g_events = nullptr; }
};

// The starting value 0 lets a test tell a fresh Counter from one it has written to.
struct Counter {
    Counter() { Note("Counter+"); }
    ~Counter() { Note("Counter-"); }
    int value = 0;
};

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};
struct IFarewell {
    virtual ~IFarewell() = default;
    virtual std::string Bye() const = 0;
};
// Two bases so the interface pointers sit at different offsets from the object.
struct Greeter : IGreeter, IFarewell {
    std::string Greet() const override { return "hello"; }
    std::string Bye() const override { return "bye"; }
};

// Takes its dependencies through the project's injection convention.
class Consumer : public IInjectable {
public:
    Consumer() { Note("Consumer+"); }
    ~Consumer() override { Note("Consumer-"); }
    // Runs on an already constructed Consumer, so a Counter not yet made is created during this
    // call. Resolving IObjectResolver records which scope did the injecting.
    void Inject(IObjectResolver& r) override { InjectDependency(r.Resolve<Counter>(), r.Resolve<IObjectResolver>()); }
    void InjectDependency(Counter& counter, IObjectResolver& resolver) {
        _counter = &counter;
        _resolver = &resolver;
    }
    Counter* _counter = nullptr;
    IObjectResolver* _resolver = nullptr;
};

struct SelfLoopA;
// Its Inject is defined after SelfLoopA, so each type is complete where it is resolved. Resolving
// either one leads back to itself.
struct SelfLoopB : IInjectable {
    void Inject(IObjectResolver& r) override;
};
struct SelfLoopA : IInjectable {
    void Inject(IObjectResolver& r) override { r.Resolve<SelfLoopB>(); }
};
void SelfLoopB::Inject(IObjectResolver& r) { r.Resolve<SelfLoopA>(); }

// Runs configure once and then builds, so build callbacks and build errors surface inside this
// call. The builder dies on return; the caller owns the container and must keep it alive while
// using references resolved from it.
std::unique_ptr<Container> RootWith(const std::function<void(ContainerBuilder&)>& configure) {
    ContainerBuilder builder("Root");
    configure(builder);
    return builder.Build();
}

}  // namespace

TEST(DiLifetimes, SingletonIsPerRegisteringScopeScopedIsPerResolvingScope) {
    auto root = RootWith([](ContainerBuilder& b) {
        b.Register<Counter>(Lifetime::Singleton);
        b.Register<Greeter>(Lifetime::Scoped);
    });
    // A null configure adds no registrations, so the child can only draw on what the root
    // registered.
    auto childA = root->CreateScope(nullptr, "A");
    auto childB = root->CreateScope(nullptr, "B");
    auto grandchild = childA->CreateScope(nullptr, "A1");

    Counter& single = root->Resolve<Counter>();
    for (Container* c : {childA.get(), childB.get(), grandchild.get()}) EXPECT_EQ(&c->Resolve<Counter>(), &single);

    std::vector<Greeter*> perScope;
    for (Container* c : {root.get(), childA.get(), childB.get(), grandchild.get()}) {
        Greeter& g = c->Resolve<Greeter>();
        EXPECT_EQ(&c->Resolve<Greeter>(), &g) << c->ScopeName() << " keeps its own instance";
        // Compares with every earlier scope, which over four scopes makes 0+1+2+3 = 6 distinct
        // pairs.
        for (Greeter* other : perScope) EXPECT_NE(other, &g) << c->ScopeName();
        perScope.push_back(&g);
    }
}

TEST(DiLifetimes, SingletonRegisteredInChildIsOnePerChild) {
    auto root = RootWith([](ContainerBuilder&) {});
    // No lifetime is named here; the test expects the default to act as a singleton of the scope
    // that registers it.
    auto configure = [](ContainerBuilder& b) { b.Register<Counter>(); };
    auto a = root->CreateScope(configure, "A");
    auto b = root->CreateScope(configure, "B");
    EXPECT_NE(&a->Resolve<Counter>(), &b->Resolve<Counter>());
    EXPECT_EQ(root->TryResolve<Counter>(), nullptr);
}

TEST(DiLifetimes, SingletonIsInjectedFromItsOwnScopeWhoeverResolvesItFirst) {
    // The root's singleton must not capture the child's per-scope objects: the child dies first.
    auto root = RootWith([](ContainerBuilder& b) {
        b.Register<Counter>(Lifetime::Scoped);
        b.Register<Consumer>();
    });
    auto child = root->CreateScope(nullptr, "Child");
    // Resolved through the child first, yet the resolver handed to Inject must be the root's. Had
    // the child's been used, the root's long-lived Consumer would keep a pointer to a Counter that
    // dies with the child.
    Consumer& consumer = child->Resolve<Consumer>();
    EXPECT_EQ(consumer._resolver, root.get());
    EXPECT_EQ(consumer._counter, &root->Resolve<Counter>());
    EXPECT_NE(consumer._counter, &child->Resolve<Counter>());
}

TEST(DiNesting, ChildSeesParentParentDoesNotSeeChildNearestWins) {
    struct Marker {
        int id = 0;
    };
    // Both markers are declared before the containers, which only refer to them, so they outlive
    // every scope that can return them.
    Marker rootMarker{1}, childMarker{2};
    auto root = RootWith([&](ContainerBuilder& b) {
        b.RegisterInstance(rootMarker);
        b.Register<Counter>();
    });
    auto child = root->CreateScope(
        [&](ContainerBuilder& b) {
            b.RegisterInstance(childMarker);
            b.Register<Greeter>();
        },
        "Child");
    EXPECT_EQ(child->Resolve<Marker>().id, 2);
    EXPECT_EQ(root->Resolve<Marker>().id, 1);
    // Counter is registered only in the root, so the child finds it by asking its parent. The
    // lookup never goes the other way, as the Greeter check on the root shows.
    EXPECT_NE(child->TryResolve<Counter>(), nullptr);
    EXPECT_EQ(root->TryResolve<Greeter>(), nullptr);
    EXPECT_NE(child->TryResolve<Greeter>(), nullptr);
}

TEST(DiRegistration, AsExposesOnlyTheNamedTypesUnlessAsSelf) {
    auto root = RootWith([](ContainerBuilder& b) { b.Register<Greeter>().As<IGreeter>().As<IFarewell>(); });
    EXPECT_EQ(root->TryResolve<Greeter>(), nullptr);
    EXPECT_EQ(root->Resolve<IGreeter>().Greet(), "hello");
    EXPECT_EQ(root->Resolve<IFarewell>().Bye(), "bye");
    // The two interface pointers have different addresses, so both are cast back to Greeter to
    // show that one registration with two As calls makes one object.
    EXPECT_EQ(dynamic_cast<Greeter*>(&root->Resolve<IFarewell>()), dynamic_cast<Greeter*>(&root->Resolve<IGreeter>()));

    auto both = RootWith([](ContainerBuilder& b) { b.Register<Greeter>().As<IFarewell>().AsSelf(); });
    // The cast applies the offset of the second base. Handing out one raw address for both types
    // would fail here.
    EXPECT_EQ(static_cast<IFarewell*>(&both->Resolve<Greeter>()), &both->Resolve<IFarewell>());
}

// Covers three kinds of handed-in object: a shared_ptr the scope holds a share of, plain
// references it merely points to, and a factory product it owns.
TEST(DiRegistration, FactoryAndInstancesAreNotOwnedUnlessShared) {
    Events ev;
    auto shared = std::make_shared<Counter>();
    shared->value = 7;
    Greeter handedIn;
    int factoryCalls = 0;
    struct Holder {
        int value;
    };
    {
        // Declared before root so that it outlives the scopes. Its value stays 0, which would make
        // Holder 0 if the factory ever used the child's Counter.
        Counter external;
        auto root = RootWith([&](ContainerBuilder& b) {
            b.RegisterInstance(shared);
            b.RegisterInstance<IGreeter>(handedIn);
            b.Register<Holder>([&](IObjectResolver& r) {
                ++factoryCalls;
                // The root's Counter holds 7, so Holder gets 14. Asking through the child gives 14
                // as well with no second factory call, because Holder belongs to the root.
                return std::make_unique<Holder>(Holder{r.Resolve<Counter>().value * 2});
            });
        });
        auto child = root->CreateScope([&](ContainerBuilder& b) { b.RegisterInstance(external); }, "Child");
        EXPECT_EQ(root->Resolve<Holder>().value, 14);
        EXPECT_EQ(child->Resolve<Holder>().value, 14);
        EXPECT_EQ(factoryCalls, 1);
        EXPECT_EQ(&root->Resolve<IGreeter>(), &handedIn);
        EXPECT_EQ(&child->Resolve<Counter>(), &external);
        // Drops the constructor notes, so whatever is left after Dispose was written by a
        // destructor.
        ev.lines.clear();
        root->Dispose();
        EXPECT_TRUE(ev.lines.empty()) << "an instance handed in is not destroyed by the scope";
        // Only the local pointer remains, so the container's share was released by Dispose itself
        // and not later by its destructor.
        EXPECT_EQ(shared.use_count(), 1) << "the disposed scope let go of the shared instance";
    }
}

TEST(DiRegistration, FactoryReturningNothingNamesTypeAndScope) {
    // The factory returns an empty pointer, which must become an error at resolution instead of a
    // null dereference for the caller.
    auto root = RootWith([](ContainerBuilder& b) { b.Register<Counter>([](IObjectResolver&) { return std::unique_ptr<Counter>(); }); });
    try {
        root->Resolve<Counter>();
        FAIL();
    } catch (const DependencyResolutionException& e) {
        EXPECT_NE(std::string(e.what()).find("Counter"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'Root'"), std::string::npos) << e.what();
    }
}

TEST(DiErrors, MessagesNameTheTypeAndTheScopes) {
    auto root = RootWith([](ContainerBuilder& b) {
        b.Register<SelfLoopA>();
        b.Register<SelfLoopB>();
    });
    auto child = root->CreateScope(nullptr, "Gameplay");
    // One call that must throw, and the pieces of text that must all appear in its message.
    struct Case {
        std::function<void()> call;
        std::vector<std::string> fragments;
    };
    std::vector<Case> cases = {
        {[&] { child->Resolve<Greeter>(); }, {"No registration for '(anonymous namespace)::Greeter'", "'Gameplay'", "'Root'"}},
        {[&] { root->Resolve<IGreeter>(); }, {"'(anonymous namespace)::IGreeter'", "scope 'Root'"}},
        {[&] { child->Resolve<SelfLoopA>(); }, {"Circular dependency", "SelfLoopA", "'Root'"}},
        {[&] {
             // One IGreeter comes from As and the other is registered directly; both expose the
             // same type in one scope, so neither could be preferred.
             ContainerBuilder b("Twice");
             b.Register<Greeter>().As<IGreeter>();
             b.Register<IGreeter>([](IObjectResolver&) { return std::make_unique<Greeter>(); });
             b.Build();
         },
         {"IGreeter' is registered twice in scope 'Twice'"}},
    };
    for (auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.fragments.front();
        } catch (const DependencyResolutionException& e) {
            for (auto& f : c.fragments) EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
        }
    }
    // The same missing type that makes Resolve throw gives null from TryResolve.
    EXPECT_EQ(child->TryResolve<Greeter>(), nullptr);
}

TEST(DiErrors, FailedCreationLeavesNoHalfInstance) {
    int attempts = 0;
    auto root = RootWith([&](ContainerBuilder& b) {
        b.Register<Counter>([&](IObjectResolver&) -> std::unique_ptr<Counter> {
            // Only the first attempt throws. The count of 2 shows that the failed attempt was not
            // remembered as an instance and that the factory ran again.
            if (++attempts == 1) throw std::runtime_error("not yet");
            return std::make_unique<Counter>();
        });
    });
    EXPECT_THROW(root->Resolve<Counter>(), std::runtime_error);
    EXPECT_NO_THROW(root->Resolve<Counter>());
    EXPECT_EQ(attempts, 2);
}

TEST(DiDisposal, ReverseCreationOrderChildrenFirstAndNoResolutionAfter) {
    Events ev;
    auto root = RootWith([](ContainerBuilder& b) {
        b.Register<Counter>();
        b.Register<Consumer>();
    });
    auto child = root->CreateScope([](ContainerBuilder& b) { b.Register<Greeter>(); }, "Child");
    struct Tracked {
        ~Tracked() { Note("Child-"); }
    };
    // Holds the only resolved object among the child scopes, so its note marks when children are
    // torn down relative to the root's own objects.
    auto tracked = root->CreateScope([](ContainerBuilder& b) { b.Register<Tracked>(); }, "Tracked");
    tracked->Resolve<Tracked>();
    root->Resolve<Consumer>();  // makes Counter first, as its dependency
    ev.lines.clear();
    root->Dispose();
    // The child scope goes first, then the root's objects from last finished to first. Consumer
    // precedes Counter, so a consumer never outlives what it points to.
    EXPECT_EQ(ev.lines, (std::vector<std::string>{"Child-", "Consumer-", "Counter-"}));
    EXPECT_TRUE(child->IsDisposed());
    // The child object is still owned by this test, so its link to the disposed root must be
    // cleared rather than left dangling.
    EXPECT_EQ(child->Parent(), nullptr);
    try {
        child->Resolve<Greeter>();
        FAIL();
    } catch (const DependencyResolutionException& e) {
        EXPECT_NE(std::string(e.what()).find("scope 'Child' is disposed"), std::string::npos) << e.what();
    }
}

TEST(DiBuild, CallbacksRunInRegistrationOrderWithTheBuiltScope) {
    std::vector<int> order;
    IObjectResolver* seen = nullptr;
    auto root = RootWith([&](ContainerBuilder& b) {
        b.RegisterBuildCallback([&](IObjectResolver& r) {
            order.push_back(1);
            seen = &r;
            r.Resolve<Counter>().value = 5;  // registered after this callback: the scope is complete
        });
        b.Register<Counter>();
        // Sees the 5 written by the first callback and pushes 2 * 5 = 10. Run in the other order,
        // it would push 0.
        b.RegisterBuildCallback([&](IObjectResolver& r) { order.push_back(2 * r.Resolve<Counter>().value); });
    });
    EXPECT_EQ(order, (std::vector<int>{1, 10}));
    EXPECT_EQ(seen, root.get());
}

TEST(DiInjection, ResolverInjectsExistingObjectsAndCreatesInjectedOnes) {
    auto root = RootWith([](ContainerBuilder& b) { b.Register<Counter>(); });
    auto child = root->CreateScope(nullptr, "Child");
    EXPECT_EQ(&child->Resolve<IObjectResolver>(), child.get());

    // Owned by the test: Inject fills in its pointers but takes no ownership.
    Consumer existing;
    child->Inject(existing);
    EXPECT_EQ(existing._resolver, child.get());
    EXPECT_EQ(existing._counter, &root->Resolve<Counter>());

    // Consumer is not registered in either scope. Create builds and injects a new one and passes
    // ownership to the caller.
    auto made = child->Create<Consumer>();
    EXPECT_EQ(made->_resolver, child.get());
    Greeter plain;
    child->Inject(plain);  // not injectable: left alone
}

namespace {
struct Stand : IGreeter {
    std::string Greet() const override { return "stand-in"; }
};
}  // namespace

TEST(DiReplacement, AReplacementTakesOnlyTheTypesItAnswersTo) {
    ContainerBuilder builder("Level");
    builder.Register<Greeter>().As<IGreeter>().As<IFarewell>();
    builder.Register<Counter>();
    // Splits the registrations in two: later ones take over types from earlier ones. Without this
    // call a second IGreeter in the same scope would be a duplicate error.
    builder.BeginReplacing();
    Stand stand;
    builder.RegisterInstance(stand).As<IGreeter>();
    auto scope = builder.Build();
    EXPECT_EQ(scope->Resolve<IGreeter>().Greet(), "stand-in");
    // Stand answers only to IGreeter, so the original Greeter keeps serving IFarewell.
    EXPECT_EQ(scope->Resolve<IFarewell>().Bye(), "bye");
    EXPECT_NE(scope->TryResolve<Counter>(), nullptr);
}

TEST(DiReplacement, AReplacementOfNothingNamesItsTypeAndScope) {
    ContainerBuilder builder("Level");
    builder.Register<Counter>();
    builder.BeginReplacing();
    // Exposes Greeter alone, and only Counter was registered before, so there is nothing for it to
    // replace.
    builder.Register<Greeter>();
    try {
        builder.Build();
        FAIL() << "a replacement of nothing must fail the build";
    } catch (const DependencyResolutionException& e) {
        EXPECT_NE(std::string(e.what()).find("Greeter"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'Level'"), std::string::npos) << e.what();
    }
}
