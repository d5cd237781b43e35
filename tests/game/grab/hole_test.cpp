#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/GamePlay/Behaviours/EffectorItem.h"
#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "Scripts/GamePlay/Controllers/BallForcer.h"
#include "game/grab/GrabFixture.h"
#include "physics/BoxCollider2D.h"
#include "physics/Rigidbody2D.h"
#include "tasks/Awaitables.h"

namespace {

// An item the hole lists for the effectors.
class ProbeItem : public Engine::Component, public Gameplay::Behaviours::IEffectable {
public:
    Gameplay::Behaviours::ItemType ItemType() const override { return Gameplay::Behaviours::ItemType::none; }
    int ItemLevel() const override { return 0; }
};

// An effector that notes when it runs and on how many items, takes 0.1 s, and then either goes
// back to the pool or fails.
class ProbeEffector : public Gameplay::Behaviours::EffectorItem {
public:
    std::vector<std::string>* runs = nullptr;
    double* started = nullptr;
    bool fail = false;
    Engine::Task<> Execute(std::vector<Gameplay::Behaviours::IEffectable*>& items, Engine::Vector3) override {
        char line[96];
        std::snprintf(line, sizeof line, "%s %zu @%.2f", gameObject().Name().c_str(), items.size(),
                      Engine::Application::Current().Time().time - *started);
        runs->push_back(line);
        co_await Engine::Delay(0.1);
        if (fail) throw std::runtime_error("the probe fails");
        gameObject().SetActive(false);
    }
};

}  // namespace

class HoleFixture : public GrabFixture {
protected:
    void SetUp() override {
        GrabFixture::SetUp();
        BootWithViews();
        ASSERT_TRUE(WaitReady());
        // The level's own pile goes back to the pool: an item of it that spills over the rim
        // would join the probes in the hole.
        for (auto* item : scene->FindComponents<Gameplay::Behaviours::MergableItem>(false)) item->gameObject().SetActive(false);
        hole->Reset();
        hole->CloseCap();
    }
    Engine::Collider2D& Probe(const std::string& name, bool effector, bool fail = false) {
        Engine::Application::OwnerScope owner(app, scene);
        Engine::GameObject* object = scene->CreateObject(name);
        object->transform().SetPosition({20.f, 20.f, 0.f});  // far from the level's bodies
        auto& collider = object->AddComponent<Engine::BoxCollider2D>();
        if (effector) {
            auto& e = object->AddComponent<ProbeEffector>();
            e.runs = &runs;
            e.started = &started;
            e.fail = fail;
        } else {
            object->AddComponent<ProbeItem>();
        }
        return collider;
    }
    void Run() {
        started = app.Time().time;
        hole->Execute().Forget();
    }
    std::vector<std::string> runs;
    double started = 0.0;
};

// Effectors run in entry order, one after another 0.05 s apart, each once however often it
// entered (an effector that left is still run), on the items still in the hole; 0.2 s after the
// last one the flaps open and both lists are empty.
TEST_F(HoleFixture, EffectorsRunOnceEachInEntryOrderOnTheItemsStillInside) {
    auto& a = Probe("A", true);
    auto& b = Probe("B", true);
    auto& i1 = Probe("i1", false);
    auto& i2 = Probe("i2", false);
    auto& i3 = Probe("i3", false);
    for (Engine::Collider2D* c : {&a, &i1, &i2, &a, &i3, &b, &i3}) hole->OnTriggerEnter2D(*c);
    hole->OnTriggerExit2D(i3);  // bounced out: one of its two entries goes
    hole->OnTriggerExit2D(a);   // effectors stay listed
    EXPECT_EQ(hole->EffectorItems().size(), 2u);
    EXPECT_EQ(hole->EffectableItems().size(), 3u);
    Run();
    ASSERT_TRUE(RunUntil([&] { return hole->IsOpen(); }, 600));
    const double openedAfter = app.Time().time - started;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].substr(0, 4), "A 3 ");
    EXPECT_EQ(runs[1].substr(0, 4), "B 3 ");
    const double aAt = std::stod(runs[0].substr(runs[0].find('@') + 1));
    const double bAt = std::stod(runs[1].substr(runs[1].find('@') + 1));
    EXPECT_NEAR(aAt, 1.5, 0.04);
    EXPECT_NEAR(bAt, aAt + 0.1 + 0.05, 0.04);
    EXPECT_NEAR(openedAfter, bAt + 0.1 + 0.05 + 0.2, 0.04);
    EXPECT_TRUE(hole->EffectorItems().empty());
    EXPECT_TRUE(hole->EffectableItems().empty());
    EXPECT_FALSE(hole->IsExecution());
}

// A failing effector is logged and the run goes on; one deactivated since it entered is skipped,
// even when the same instance is in use again; a hole with no effector opens 1.7 s after it starts.
TEST_F(HoleFixture, AFailingOrRecycledEffectorNeverKeepsTheHoleShut) {
    auto& bad = Probe("Bad", true, true);
    auto& reused = Probe("Reused", true);
    auto& good = Probe("Good", true);
    for (Engine::Collider2D* c : {&bad, &reused, &good}) hole->OnTriggerEnter2D(*c);
    reused.gameObject().SetActive(false);  // back in the pool ...
    reused.gameObject().SetActive(true);   // ... and handed out again elsewhere
    Run();
    ASSERT_TRUE(RunUntil([&] { return hole->IsOpen(); }, 600));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].substr(0, 4), "Bad ");
    EXPECT_EQ(runs[1].substr(0, 5), "Good ");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the probe fails"));
    EXPECT_FALSE(hole->IsExecution());
    EXPECT_TRUE(hole->EffectorItems().empty());

    runs.clear();
    hole->CloseCap();
    Run();
    ASSERT_TRUE(RunUntil([&] { return hole->IsOpen(); }, 600));
    EXPECT_NEAR(app.Time().time - started, 1.7, 0.04);
    EXPECT_TRUE(runs.empty());
}

// A run that ends after a newer catch has closed the flaps leaves them closed, with what is in the
// hole, for that catch's own run, which then opens them.
TEST_F(HoleFixture, ARunThatAnotherCatchOvertookLeavesTheFlapsToThatCatch) {
    auto& i1 = Probe("i1", false);
    hole->OnTriggerEnter2D(i1);
    Run();
    RunSeconds(1.0);
    hole->CloseCap();  // the next catch
    auto& a = Probe("A", true);
    hole->OnTriggerEnter2D(a);
    RunSeconds(1.0);
    EXPECT_FALSE(hole->IsOpen());
    EXPECT_EQ(hole->RunsDone(), 1);
    EXPECT_EQ(hole->EffectableItems().size(), 1u);
    Run();
    ASSERT_TRUE(RunUntil([&] { return hole->IsOpen(); }, 600));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].substr(0, 4), "A 1 ");
    EXPECT_TRUE(hole->EffectableItems().empty());
}

// The pad stops whatever body enters it and kicks it along its own up direction.
TEST_F(HoleFixture, ThePadKicksABodyAlongItsUp) {
    Engine::Application::OwnerScope owner(app, scene);
    Engine::GameObject* padObject = scene->CreateObject("Pad");
    padObject->transform().SetRotation(-90.f);  // up points right
    auto& pad = padObject->AddComponent<Gameplay::Controllers::BallForcer>();
    pad.force = 3.f;
    Engine::GameObject* ball = scene->CreateObject("Ball");
    ball->transform().SetPosition({30.f, 30.f, 0.f});
    auto& body = ball->AddComponent<Engine::Rigidbody2D>();
    body.SetMass(1.5f);
    auto& collider = ball->AddComponent<Engine::BoxCollider2D>();
    app.Step();
    body.SetVelocity({0.f, -5.f});
    pad.OnTriggerEnter2D(collider);
    app.Step();
    EXPECT_NEAR(body.Velocity().x, 2.f, 0.05f);
    EXPECT_NEAR(body.Velocity().y, 0.f, 0.3f);
}
