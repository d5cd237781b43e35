#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/UI/InGameView/ICooldownView.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "Scripts/GamePlay/UI/InGameView/ISwipeView.h"
#include "Scripts/GamePlay/UI/InGameView/PerkView.h"
#include "serialization/Json.h"
#include "serialization/TraceLog.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "game/GameplayHarness.h"
#include "input/InputSystem.h"

// The HUD's panel and hint as the tool controller drives them, call by call.
struct RecordingViews : Gameplay::UI::InGameView::ICooldownView {
    std::vector<std::string> calls;
    std::vector<std::string> times;
    std::vector<float> progress;
    void UpdateProgress(float p) override { progress.push_back(p); }
    void UpdateRemainTime(const std::string& time) override { times.push_back(time); }
    void Show() override { calls.push_back("cooldown show"); }
    void Hide() override { calls.push_back("cooldown hide"); }
};
struct RecordingSwipe : Gameplay::UI::InGameView::ISwipeView {
    std::vector<std::string>* calls = nullptr;
    void Show() override { calls->push_back("swipe show"); }
    void Hide() override { calls->push_back("swipe hide"); }
};

// The shipped level, with the game's trace written to a file of the test's own.
class GrabFixture : public GameplayHarness {
protected:
    // The engine's random source is shared by the whole process: each test starts it afresh, so
    // its pile and its fight do not depend on which tests ran before it.
    void SetUp() override {
        GameplayHarness::SetUp();
        Engine::Random::Seed(1);
    }
    void OpenTrace() {
        tracePath = dataDir / "trace.jsonl";
        app.GetService<Engine::TraceLog>().Open(tracePath.string());
    }
    // The trace's events so far, optionally only those of one kind.
    std::vector<Engine::Json> TraceEvents(const std::string& event = "") {
        std::vector<Engine::Json> out;
        std::ifstream in(tracePath);
        std::string line;
        while (std::getline(in, line)) {
            Engine::Json j = Engine::Json::parse(line);
            if (event.empty() || j["event"] == event) out.push_back(j);
        }
        return out;
    }
    // The controller's catch steps in the order the trace has them.
    std::vector<std::string> CatchSteps() {
        std::vector<std::string> out;
        for (auto& e : TraceEvents("catch")) out.push_back(e["step"].get<std::string>());
        return out;
    }
    // Boots, hands the controller recording views before its start-up ends, and waits for it.
    void BootWithViews(int level = 0) {
        BootLevel(level);
        claws = scene->FindComponent<Gameplay::Controllers::ClawController>();
        hole = scene->FindComponent<Gameplay::Controllers::HoleController>();
        ASSERT_TRUE(claws && hole);
        swipe.calls = &views.calls;
        claws->InjectViews(&views, &swipe);
    }
    bool WaitReady() {
        return RunUntil([&] { return claws->CurrentClaw() != nullptr && !claws->IsCatching(); }, 600);
    }
    Gameplay::Models::PlayerRuntimeData& Runtime() {
        return Root().Resolve<Gameplay::Models::PlayerRuntimeData>();
    }
    // The fight goes on but decides nothing: the hero neither kills (no experience, no perk
    // offers, no win) nor dies, so only the tool and the fixture's items matter.
    void NeutralFight() {
        auto& stats = Runtime();
        stats.Damage = 0.f;
        stats.Health = stats.MaxHealth = stats.CurrentHealth = 1e9f;
    }
    // A lift at the given world x of the target.
    void LiftAt(float worldX) {
        const float from = 270.f;
        Down(from);
        Move(from + PixelsFor(worldX - TargetX()));
        Up(from + PixelsFor(worldX - TargetX()));
    }

    void BootLevel(int level = 0) {
        GameplayHarness::BootLevel(level);
        if (HasFatalFailure()) return;
        input = scene->FindComponent<Gameplay::Controllers::InputController>();
        ASSERT_TRUE(input);
        ASSERT_TRUE(input->TouchTarget());
    }
    Engine::InputSystem& Pointer() { return app.GetService<Engine::InputSystem>(); }
    float TargetX() { return input->TouchTarget()->Position().x; }
    float Middle() const { return (input->touchTargetLitits.x + input->touchTargetLitits.y) * 0.5f; }
    // A screen x in pixels that moves the target by dx world units from a press at x0.
    float PixelsFor(float dx) const { return dx / input->touchMultiply; }
    void Down(float x, float y = 700.f) {
        Pointer().InjectPointerDown({x, y});
        app.Step();
    }
    void Move(float x, float y = 700.f) {
        Pointer().InjectPointerMove({x, y});
        app.Step();
    }
    void Up(float x, float y = 700.f) {
        Pointer().InjectPointerUp({x, y});
        app.Step();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (i % 30 == 29) PickOfferedPerk();
            app.Step();
        }
        return done();
    }
    void RunSeconds(double seconds) {
        const double end = app.Time().time + seconds;
        while (app.Time().time < end - 1e-9) app.Step();
    }

    Gameplay::Controllers::InputController* input = nullptr;
    Gameplay::Controllers::ClawController* claws = nullptr;
    Gameplay::Controllers::HoleController* hole = nullptr;
    RecordingViews views;
    RecordingSwipe swipe;
    std::filesystem::path tracePath;
};
