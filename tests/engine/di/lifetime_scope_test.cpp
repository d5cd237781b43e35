/*
 * Tests dependency scopes that live as components in scenes, driving a real Application through
 * scene loads and frames. The Startup scene supplies a root scope that survives later loads, and
 * each Level load brings a scope that becomes its child and injects the scene's components before
 * they wake. A journal of notes from callbacks and destructors records the order of events. Later
 * tests cover explicit parents, objects made from templates on first resolution, disposal, and
 * injection into objects created at run time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"

using namespace Engine;

namespace {

std::vector<std::string>* g_journal = nullptr;
void Note(const std::string& s) {
    if (g_journal) g_journal->push_back(s);
}
struct Journal {
    std::vector<std::string> lines;
    Journal() { g_journal = &lines; }
    ~Journal() { g_journal = nullptr; }
    // Gives the position of the first matching line, or -1 when it was never noted, so two results
    // can be compared as times.
    long IndexOf(const std::string& s) const {
        auto it = std::find(lines.begin(), lines.end(), s);
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

struct AppService {
    int loads = 0;
};
struct PerScope {};
struct LevelService {
    ~LevelService() { Note("LevelService-"); }
};

// Records whether its injection ran before its creation step.
class Probe : public Component, public IInjectable {
public:
    // All three resolutions finish before InjectDependencies is entered. If one throws, the count
    // and pointers stay as they were, which the last injection test relies on.
    void Inject(IObjectResolver& r) override {
        InjectDependencies(r.Resolve<AppService>(), r.Resolve<LevelService>(), r.Resolve<PerScope>());
    }
    void InjectDependencies(AppService& app, LevelService& level, PerScope& perScope) {
        ++injections;
        _app = &app;
        _level = &level;
        _perScope = &perScope;
    }
    // Samples the count at this moment; checking after the load could not tell early injection
    // from late.
    void Awake() override { injectedAtAwake = injections > 0; }
    // Uses the object's name, so the Probe on the object "Probe" writes "Probe.OnDestroy".
    void OnDestroy() override { Note(gameObject().Name() + ".OnDestroy"); }
    int injections = 0;
    bool injectedAtAwake = false;
    AppService* _app = nullptr;
    LevelService* _level = nullptr;
    PerScope* _perScope = nullptr;
};

// Sits on an inactive object: the scope must still find and inject it.
class Pool : public Component, public IInjectable {
public:
    // Depends on another component of the same scene, so the scope has to supply Probe whichever
    // of the two it handles first.
    void Inject(IObjectResolver& r) override { InjectDep(r.Resolve<Probe>()); }
    void InjectDep(Probe& probe) { _probe = &probe; }
    Probe* _probe = nullptr;
};

// Created last in the level, after the scope object, so its note shows whether services outlive
// even the components made after the scope.
class Tail : public Component {
public:
    void OnDestroy() override { Note("Tail.OnDestroy"); }
};

class RootScope : public LifetimeScope {
public:
    // Set in the constructor, so the flag is in place before the component can wake.
    RootScope() { SetRoot(true); }
    // Assigned after AddComponent and read in Configure, so it has to be set before the scope
    // builds. An empty function is skipped.
    std::function<void(ContainerBuilder&)> extra;

protected:
    void Configure(ContainerBuilder& b) override {
        b.Register<AppService>();
        b.Register<PerScope>(Lifetime::Scoped);
        if (extra) extra(b);
    }
};

class LevelScope : public LifetimeScope {
protected:
    void Configure(ContainerBuilder& b) override {
        b.RegisterBuildCallback([](IObjectResolver&) { Note("callback1"); });
        // Pool is registered ahead of the Probe it needs, so injection cannot lean on registration
        // order.
        b.RegisterComponentInHierarchy<Pool>();
        b.RegisterComponentInHierarchy<Probe>();
        b.Register<LevelService>();
        // Placed last, it reports whether the scene's components were already injected by the time
        // callbacks run.
        b.RegisterBuildCallback([](IObjectResolver& r) {
            Note(r.Resolve<Pool>()._probe ? "callback2 sees injected pool" : "callback2 sees bare pool");
        });
    }
};

// Points at the objects of the latest load. Each load of the level overwrites the pointers, so a
// test that compares two loads copies the struct first.
struct Level {
    Probe* probe = nullptr;
    Pool* pool = nullptr;
    LevelScope* scope = nullptr;
};

// Registers the two scenes but loads neither. Tests load Startup first, because Level's components
// need the AppService that the root scope registers.
class LifetimeScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Scenes().RegisterBuiltInScene("Startup", [this](Scene& s) {
            root = &s.CreateObject("Root")->AddComponent<RootScope>();
            // Copied when Startup is built, so a test must fill rootExtra before loading that
            // scene.
            root->extra = rootExtra;
        });
        // The scope object sits between the others so neither creation nor destruction order
        // alone puts it first.
        app.Scenes().RegisterBuiltInScene("Level", [this](Scene& s) {
            level.probe = &s.CreateObject("Probe")->AddComponent<Probe>();
            level.scope = &s.CreateObject("LevelScope")->AddComponent<LevelScope>();
            GameObject* holder = s.CreateObject("Holder");
            // Deactivated before Pool is added beneath it, so Pool is inactive from the start and
            // can only be found by a search that includes inactive objects.
            holder->SetActive(false);
            level.pool = &s.CreateObject("Pool", holder)->AddComponent<Pool>();
            s.CreateObject("Tail")->AddComponent<Tail>();
        });
    }
    void Load(const std::string& name) {
        auto op = app.Scenes().LoadScene(name, SceneSource::BuiltIn);
        // Loading takes effect over frames, not inside LoadScene, so two are run before the result
        // is read.
        app.RunFrames(2);
        ASSERT_TRUE(op->Succeeded()) << op->Error();
    }

    Application app;
    RootScope* root = nullptr;
    std::function<void(ContainerBuilder&)> rootExtra;
    Level level;
};

}  // namespace

TEST_F(LifetimeScopeTest, RootSurvivesLoadsAndSceneScopesAreItsChildren) {
    Load("Startup");
    ASSERT_EQ(LifetimeScope::Root(), root);
    // The root was created in Startup but now sits in the persistent scene, which is why loading
    // Level does not destroy it.
    EXPECT_EQ(root->GetScene(), &app.Scenes().PersistentScene());

    Journal j;
    Load("Level");
    // Copied because the second load below rebinds level to new objects.
    Level first = level;
    ASSERT_TRUE(first.scope->IsBuilt());
    EXPECT_EQ(first.scope->ParentScope(), root);
    EXPECT_TRUE(first.probe->injectedAtAwake);
    EXPECT_EQ(first.probe->injections, 1);
    EXPECT_EQ(first.pool->_probe, first.probe) << "a component on an inactive object is found and injected";
    EXPECT_EQ(first.probe->_app, &root->Resolver().Resolve<AppService>());
    // PerScope is registered once in the root as Scoped, so the level's scope makes its own, while
    // AppService is shared.
    EXPECT_NE(first.probe->_perScope, &root->Resolver().Resolve<PerScope>());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"callback1", "callback2 sees injected pool"}));

    AppService* firstApp = first.probe->_app;
    j.lines.clear();
    Load("Level");
    EXPECT_NE(level.probe->_level, nullptr);
    EXPECT_EQ(level.probe->_app, firstApp) << "the root's singletons stay";
    EXPECT_EQ(LifetimeScope::Root(), root);
    EXPECT_TRUE(level.probe->injectedAtAwake);
    // The old scene's components were destroyed while their services still lived.
    long serviceGone = j.IndexOf("LevelService-");
    // Rules out -1 first: a service that was never destroyed would otherwise give the comparisons
    // below no meaning.
    ASSERT_GE(serviceGone, 0);
    EXPECT_LT(j.IndexOf("Probe.OnDestroy"), serviceGone);
    EXPECT_LT(j.IndexOf("Tail.OnDestroy"), serviceGone);
}

TEST_F(LifetimeScopeTest, MissingSceneComponentFailsTheBuildNamingTypeAndScope) {
    LogCapture log;
    app.Scenes().RegisterBuiltInScene("Broken", [](Scene& s) {
        struct BrokenScope : LifetimeScope {
            // The scene holds no Probe, so the build must fail for lack of it.
            void Configure(ContainerBuilder& b) override { b.RegisterComponentInHierarchy<Probe>(); }
        };
        s.CreateObject("BrokenScope")->AddComponent<BrokenScope>();
    });
    Load("Startup");
    // Calls LoadScene directly because the Load helper asserts success, and here the load has to
    // fail. The same text is then expected both in the operation's error and in the log.
    auto op = app.Scenes().LoadScene("Broken", SceneSource::BuiltIn);
    app.RunFrames(2);
    EXPECT_FALSE(op->Succeeded());
    EXPECT_NE(op->Error().find("No '(anonymous namespace)::Probe' in scene 'Broken' for scope 'BrokenScope'"),
              std::string::npos);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No '(anonymous namespace)::Probe' in scene 'Broken' for scope 'BrokenScope'"));
}

TEST_F(LifetimeScopeTest, ExplicitParentIsBuiltFirstWhenItWakesLater) {
    struct SubScope : LifetimeScope {
        void Configure(ContainerBuilder& b) override { b.Register<Counter>(); }
        struct Counter {};
    };
    SubScope* sub = nullptr;
    app.Scenes().RegisterBuiltInScene("Nested", [&](Scene& s) {
        // The child scope comes first: both scopes share one execution order.
        sub = &s.CreateObject("Sub")->AddComponent<SubScope>();
        level.probe = &s.CreateObject("Probe")->AddComponent<Probe>();
        level.scope = &s.CreateObject("LevelScope")->AddComponent<LevelScope>();
        GameObject* holder = s.CreateObject("Holder");
        level.pool = &s.CreateObject("Pool", holder)->AddComponent<Pool>();
        // Set while the scene is being built, before either scope wakes. Sub wakes first and must
        // have its parent built before it can build itself.
        sub->SetParent(level.scope);
    });
    Load("Startup");
    Load("Nested");
    ASSERT_TRUE(sub->IsBuilt());
    EXPECT_EQ(sub->ParentScope(), level.scope);
    EXPECT_EQ(level.scope->ParentScope(), root);
    // LevelService is registered only in the level's scope, so finding the same instance through
    // Sub proves the parent link works.
    EXPECT_EQ(&sub->Resolver().Resolve<LevelService>(), level.probe->_level);
    EXPECT_EQ(level.scope->Resolver().TryResolve<SubScope::Counter>(), nullptr);
}

namespace {
class Overlay : public Component, public IInjectable {
public:
    void Inject(IObjectResolver& r) override { InjectDependency(r.Resolve<AppService>()); }
    void InjectDependency(AppService& app) { _app = &app; }
    // The pointer is still null here if injection had not yet run.
    void Awake() override { injectedAtAwake = _app != nullptr; }
    AppService* _app = nullptr;
    bool injectedAtAwake = false;
};
class OverlayChild : public Component, public IInjectable {
public:
    // Resolves Overlay while the template holding both is being set up. It must receive the
    // instance in progress; asking for a new one would run the factory again.
    void Inject(IObjectResolver& r) override { _overlay = &r.Resolve<Overlay>(); }
    Overlay* _overlay = nullptr;
};
}  // namespace

TEST_F(LifetimeScopeTest, TemplateComponentMadeOnFirstResolutionAndKeptAcrossLoads) {
    int kept = 0, dropped = 0;
    // Returns a factory that counts its runs. The name is captured by value because the factory
    // outlives this call, and the counter by reference so the test can read it.
    auto makeTemplate = [this](const std::string& name, int& calls) {
        return [this, name, &calls]() -> GameObject* {
            ++calls;
            GameObject* go = app.Scenes().ActiveScene().CreateObject(name);
            go->AddComponent<Overlay>();
            GameObject* child = app.Scenes().ActiveScene().CreateObject(name + "Child", go);
            child->SetActive(false);
            child->AddComponent<OverlayChild>();
            return go;
        };
    };
    rootExtra = [&](ContainerBuilder& b) {
        b.RegisterComponentInNewPrefab<Overlay>(makeTemplate("Overlay", kept), true).AsSelf().As<IInjectable>();
        // Exposed only as Component, since a second registration answering to Overlay in this
        // scope would clash with the one above.
        b.RegisterComponentInNewPrefab<Overlay>(makeTemplate("Dropped", dropped), false).As<Component>();
    };
    Load("Startup");
    EXPECT_EQ(kept, 0) << "nothing is made before it is resolved";
    Load("Level");

    // Asked for through the level's scope but registered in the root, so the root owns the
    // instance and later resolutions from either scope return it.
    Overlay& overlay = level.scope->Resolver().Resolve<Overlay>();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(&root->Resolver().Resolve<Overlay>(), &overlay);
    EXPECT_EQ(static_cast<IInjectable*>(&overlay), &root->Resolver().Resolve<IInjectable>());
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(overlay.injectedAtAwake);
    EXPECT_EQ(overlay.gameObject().transform().Children().front()->gameObject().GetComponent<OverlayChild>()->_overlay,
              &overlay);
    EXPECT_TRUE(overlay.gameObject().IsKeptAcrossLoads());

    Component& droppedOverlay = level.scope->Resolver().Resolve<Component>();
    // A handle can report that its object was destroyed, which the reference cannot after the next
    // load.
    Handle<Component> droppedHandle(&droppedOverlay);
    EXPECT_EQ(dropped, 1);
    EXPECT_FALSE(droppedOverlay.gameObject().IsKeptAcrossLoads());

    Handle<Overlay> keptHandle(&overlay);
    Load("Level");
    ASSERT_TRUE(keptHandle.IsAlive());
    EXPECT_EQ(&level.scope->Resolver().Resolve<Overlay>(), &overlay);
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(droppedHandle.IsAlive()) << "an object not kept went with its scene";
    // The earlier instance went with its scene, so the root must notice that and call the factory
    // again instead of returning the old address.
    root->Resolver().Resolve<Component>();
    EXPECT_EQ(dropped, 2) << "a destroyed template instance is made again when next resolved";
}

TEST_F(LifetimeScopeTest, DisposingAScopeDestroysItsTemplateObjectsUnlessKept) {
    Load("Startup");
    auto factory = [this](const std::string& name) {
        return [this, name]() -> GameObject* {
            GameObject* go = app.Scenes().ActiveScene().CreateObject(name);
            go->AddComponent<Overlay>();
            return go;
        };
    };
    // A type of its own, so that the kept and unkept templates can be registered in one scope
    // without clashing.
    struct Kept : Overlay {};
    auto child = root->GetContainer()->CreateScope(
        [&](ContainerBuilder& b) {
            b.RegisterComponentInNewPrefab<Overlay>(factory("Temp"));
            b.RegisterComponentInNewPrefab<Kept>([this] {
                GameObject* go = app.Scenes().ActiveScene().CreateObject("Kept");
                go->AddComponent<Kept>();
                return go;
            }, true);
        },
        "Temporary");
    Handle<Overlay> temp(&child->Resolve<Overlay>());
    Handle<Kept> kept(&child->Resolve<Kept>());
    child->Dispose();
    // Gives the destruction requested by Dispose a frame to take effect before the handles are
    // read.
    app.RunFrames(1);
    EXPECT_FALSE(temp.IsAlive());
    EXPECT_TRUE(kept.IsAlive());
}

TEST_F(LifetimeScopeTest, TemplateWithoutTheComponentIsAnError) {
    Load("Startup");
    auto child = root->GetContainer()->CreateScope(
        [this](ContainerBuilder& b) {
            // The template yields an object with no Overlay. The error must name that object as
            // well as the wanted type and scope, so a faulty template can be traced.
            b.RegisterComponentInNewPrefab<Overlay>([this] { return app.Scenes().ActiveScene().CreateObject("Empty"); });
        },
        "Menu");
    try {
        child->Resolve<Overlay>();
        FAIL();
    } catch (const DependencyResolutionException& e) {
        EXPECT_NE(std::string(e.what()).find("'Empty'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Overlay' in scope 'Menu'"), std::string::npos) << e.what();
    }
}

TEST_F(LifetimeScopeTest, InjectGameObjectAndInstantiateReachEveryComponentBeforeCreation) {
    Load("Startup");
    IObjectResolver& resolver = root->Resolver();
    // Adds the LevelService the root lacks; AppService and PerScope still come from the root's
    // registrations.
    auto child = root->GetContainer()->CreateScope([](ContainerBuilder& b) { b.Register<LevelService>(); }, "Menu");
    Scene& scene = app.Scenes().ActiveScene();

    // Builds Top, with Hidden inactive beneath it and Deep under Hidden, so injection has to pass
    // through an inactive object to reach all three probes.
    GameObject* made = child->Instantiate([&] {
        GameObject* top = scene.CreateObject("Top");
        top->AddComponent<Probe>();
        GameObject* hidden = scene.CreateObject("Hidden", top);
        hidden->SetActive(false);
        hidden->AddComponent<Probe>();
        scene.CreateObject("Deep", hidden)->AddComponent<Probe>();
        return top;
    });
    auto probes = made->GetComponentsInChildren<Probe>(true);
    ASSERT_EQ(probes.size(), 3u);
    // Only Top is active in the hierarchy, so it is the one probe whose Awake has run.
    EXPECT_TRUE(probes[0]->injectedAtAwake);
    for (Probe* p : probes) EXPECT_EQ(p->injections, 1);
    EXPECT_EQ(probes[2]->_perScope, &child->Resolve<PerScope>());

    GameObject* later = scene.CreateObject("Later");
    later->AddComponent<Probe>();
    // The failed attempt leaves the count at 0, so the child's injection brings it to exactly 1.
    EXPECT_THROW(resolver.InjectGameObject(*later), DependencyResolutionException) << "the root has no LevelService";
    child->InjectGameObject(*later);
    EXPECT_EQ(later->GetComponent<Probe>()->injections, 1);
}

TEST(LifetimeScopeRoot, RootAccessEndsWithTheApplication) {
    {
        Application app;
        GameObject* go = app.Scenes().ActiveScene().CreateObject("Root");
        // Keeps the scope from waking on AddComponent, before SetRoot has marked it. Root() stays
        // null until the object is activated.
        go->SetActive(false);
        auto& scope = go->AddComponent<LifetimeScope>();
        scope.SetRoot(true);
        EXPECT_EQ(LifetimeScope::Root(), nullptr);
        go->SetActive(true);
        EXPECT_EQ(LifetimeScope::Root(), &scope);
        EXPECT_EQ(&scope.Resolver().Resolve<IObjectResolver>(), scope.GetContainer());
    }
    // Reads only the static accessor, as the scope itself died with the application.
    EXPECT_EQ(LifetimeScope::Root(), nullptr);
}
