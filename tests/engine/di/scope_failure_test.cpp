/*
 * Loads small scenes built in code whose lifetime scope lacks, has or replaces a registration, and
 * checks how the load operation ends. A scene builder registered under "Level" adds the scope and
 * a component that depends on it. LoadScene then returns an operation that is read after a few
 * frames have run. A failed container build must surface as a failed load with a readable error,
 * not as a half-running scene. Overrides are added to the application's ScopeOverrides service
 * before the load, because they are applied while the named scope builds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"
#include "di/ScopeOverrides.h"
#include "tasks/Tasks.h"

using namespace Engine;

namespace {

struct Needed {};
struct Present {};

// The test owns these flags and the component only refers to them, so they can still be read after
// the failed scene and its components are gone.
struct Seen {
    bool awake = false;
    bool started = false;
    bool updated = false;
};

// Would read what the scope made in its start; it must never get there once the scope failed.
class UsesTheScope : public Component {
public:
    explicit UsesTheScope(Seen& s) : _s(s) {}
    void Awake() override { _s.awake = true; }
    void Start() override {
        _s.started = true;
        Later().Forget();
    }
    void Update() override { _s.updated = true; }

private:
    Task<> Later() { co_await NextFrame(); }
    Seen& _s;
};

// The level scope a missing registration breaks: it asks for what nobody registered.
class BrokenScope : public LifetimeScope {
    void Configure(ContainerBuilder& builder) override {
        builder.Register<Present>();
        // Present is registered and Needed is not, so the build fails on this one type and not
        // because the container is empty. The callback runs as part of the build, which makes the
        // failed Resolve a build failure.
        builder.RegisterBuildCallback([](IObjectResolver& r) { r.Resolve<Needed>(); });
    }
};

TEST(ScopeBuildFailure, AMissingRequiredDependencyFailsTheLoadWithItsNameAndNothingOfTheSceneRuns) {
    LogCapture logs;
    logs.SetSilent(true);
    Application app;
    Seen seen;
    app.Scenes().RegisterBuiltInScene("Level", [&seen](Scene& scene) {
        scene.CreateObject("Scope")->AddComponent<BrokenScope>();
        scene.CreateObject("Driver")->AddComponent<UsesTheScope>(seen);
    });
    // Taken before the load, so the comparison at the end counts only components the failed scene
    // left behind.
    const size_t liveBefore = app.LiveComponentCount();
    auto load = app.Scenes().LoadScene("Level", SceneSource::BuiltIn);
    app.RunFrames(5);
    ASSERT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Succeeded());
    // The error must contain the missing type and "Scope", the name given to the object that
    // carries the scope.
    EXPECT_NE(load->Error().find("Needed"), std::string::npos) << load->Error();
    EXPECT_NE(load->Error().find("Scope"), std::string::npos) << load->Error();
    EXPECT_FALSE(seen.awake);
    EXPECT_FALSE(seen.started);
    EXPECT_FALSE(seen.updated);
    // There is still an active scene to ask after the failure, but it holds no objects: both
    // "Scope" and "Driver" must be gone.
    EXPECT_EQ(app.Scenes().ActiveScene().ObjectCount(), 0u);
    EXPECT_EQ(app.LiveComponentCount(), liveBefore);
    EXPECT_EQ(app.GetService<TaskScheduler>().LiveTaskCount(), 0u);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Needed"));
}

}  // namespace

namespace {

struct TheService {
    std::string name = "shipped";
};
struct Other {};

// A scene component that cannot work without the service: it resolves it, it does not ask.
class NeedsService : public Component, public IInjectable {
public:
    // Keeps the address of what the container resolved. The component does not own the service,
    // and the pointer stays null until injection has run.
    void Inject(IObjectResolver& r) override { service = &r.Resolve<TheService>(); }
    TheService* service = nullptr;
};

class ServiceScope : public LifetimeScope {
public:
    // Read by Configure, so it must be set before the container is built. The scene builder sets
    // it right after AddComponent returns.
    bool withService = true;
    void Configure(ContainerBuilder& builder) override {
        if (withService) builder.Register<TheService>();
        builder.Register<Other>();
        // Makes the scene's NeedsService part of this container's build, so a missing TheService
        // is reported by the build itself.
        builder.RegisterComponentInHierarchy<NeedsService>();
    }
};

// The operation is shared with the caller, while needs points into the active scene and is usable
// only as long as that scene lives.
struct ServiceLevel {
    std::shared_ptr<SceneLoadOperation> load;
    NeedsService* needs = nullptr;
};

// Each call registers "Level" again with its own flag. A test that calls this twice on one
// application relies on the later builder being the one that runs. The flag is captured by value
// because the builder is kept beyond this call's arguments.
ServiceLevel LoadServiceLevel(Application& app, bool withService) {
    app.Scenes().RegisterBuiltInScene("Level", [withService](Scene& scene) {
        scene.CreateObject("LevelScope")->AddComponent<ServiceScope>().withService = withService;
        scene.CreateObject("Needs")->AddComponent<NeedsService>();
    });
    ServiceLevel level;
    level.load = app.Scenes().LoadScene("Level", SceneSource::BuiltIn);
    // The component is looked up only after these frames, since before them the active scene is
    // not yet the loaded one.
    app.RunFrames(2);
    level.needs = app.Scenes().ActiveScene().FindComponent<NeedsService>();
    return level;
}

}  // namespace

TEST(ScopeBuildFailure, AComponentsRequiredDependencyNamesItselfAndItsScopeAtBuild) {
    LogCapture logs;
    logs.SetSilent(true);
    Application app;
    ServiceLevel level = LoadServiceLevel(app, false);
    ASSERT_TRUE(level.load->IsDone());
    EXPECT_FALSE(level.load->Succeeded());
    EXPECT_NE(level.load->Error().find("No registration for '(anonymous namespace)::TheService' in scope 'LevelScope'"),
              std::string::npos)
        << level.load->Error();
}

TEST(ScopeOverrides, ATestReplacesOneRegistrationOfTheNamedScopeOnly) {
    LogCapture logs;
    logs.SetSilent(true);
    Application app;
    auto replacement = std::make_shared<TheService>();
    replacement->name = "test";
    auto& overrides = app.GetService<ScopeOverrides>();
    // No object in the level is called "SomeOtherScope", so this entry must have no effect,
    // although the level's scope registers Other too.
    overrides.Add("SomeOtherScope", [](ContainerBuilder& b) { b.Register<Other>(); });
    overrides.Add("LevelScope", [replacement](ContainerBuilder& b) { b.RegisterInstance(replacement); });
    ServiceLevel level = LoadServiceLevel(app, true);
    ASSERT_TRUE(level.load->Succeeded()) << level.load->Error();
    ASSERT_TRUE(level.needs && level.needs->service);
    // Comparing addresses proves that the very instance given to the override was injected, not a
    // second TheService with equal contents.
    EXPECT_EQ(level.needs->service, replacement.get());

    // A replacement whose registration the scope no longer makes fails the build by name.
    overrides.Clear();
    overrides.Add("LevelScope", [replacement](ContainerBuilder& b) { b.RegisterInstance(replacement); });
    ServiceLevel stale = LoadServiceLevel(app, false);
    EXPECT_FALSE(stale.load->Succeeded());
    EXPECT_NE(stale.load->Error().find("replacement for '(anonymous namespace)::TheService' in scope 'LevelScope' replaces nothing"),
              std::string::npos)
        << stale.load->Error();
}
