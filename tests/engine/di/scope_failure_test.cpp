#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"
#include "tasks/Tasks.h"

using namespace Engine;

namespace {

struct Needed {};
struct Present {};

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
    const size_t liveBefore = app.LiveComponentCount();
    auto load = app.Scenes().LoadScene("Level", SceneSource::BuiltIn);
    app.RunFrames(5);
    ASSERT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Succeeded());
    EXPECT_NE(load->Error().find("Needed"), std::string::npos) << load->Error();
    EXPECT_NE(load->Error().find("Scope"), std::string::npos) << load->Error();
    EXPECT_FALSE(seen.awake);
    EXPECT_FALSE(seen.started);
    EXPECT_FALSE(seen.updated);
    EXPECT_EQ(app.Scenes().ActiveScene().ObjectCount(), 0u);
    EXPECT_EQ(app.LiveComponentCount(), liveBefore);
    EXPECT_EQ(app.GetService<TaskScheduler>().LiveTaskCount(), 0u);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Needed"));
}

}  // namespace
