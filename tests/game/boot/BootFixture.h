#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/GameDataSaveController.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/ApplicationLifecycle/ApplicationController.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "di/LifetimeScope.h"
#include "input/InputSystem.h"
#include "ui/Panel.h"

// The whole game booted headless on real content, with its own data folder.
class BootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dataDir = std::filesystem::temp_directory_path() /
                  ("clawdrop-boot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        log.SetSilent(true);
    }
    void TearDown() override {
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    std::filesystem::path SaveFile() const { return dataDir / "GameDatas" / "GameData.json"; }

    void StartGame() {
        GameBootOptions options;
        options.dataDir = dataDir.string();
        RegisterGame(app, options);
    }
    // Steps until the active scene has that name (the save thread let finish each frame).
    bool RunUntilScene(const std::string& name, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            if (app.Scenes().ActiveScene().Name() == name && app.Scenes().ActiveScene().IsActivated()) return true;
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            app.Step();
        }
        return false;
    }
    template <class T>
    void RunUntilDone(const T& task, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !task.IsDone(); ++i) {
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            app.Step();
        }
    }
    // A player who takes the first card of a perk offer that waits for a pick, by a tap on it
    // (a level that plays on its own stops at every offer until then).
    void PickOfferedPerk() {
        auto* mediator = app.Scenes().ActiveScene().FindComponent<Gameplay::UI::GameplayUIMediator>();
        auto* view = mediator ? mediator->PerkView() : nullptr;
        if (!view || view->IsHidden() || view->CreatedPerks().empty()) return;
        Engine::UI::VisualElement* card = view->CreatedPerks().front();
        if (card->GetPickingMode() == Engine::UI::PickingMode::Ignore || !card->GetPanel()) return;
        const Engine::RectF b = card->WorldBound();
        const Engine::Vector2 at = card->GetPanel()->PanelToScreen({b.x + b.w / 2.f, b.y + b.h / 2.f});
        auto& input = app.GetService<Engine::InputSystem>();
        input.InjectPointerDown(at);
        app.Step();
        input.InjectPointerUp(at);
    }
    Engine::IObjectResolver& Root() { return Engine::LifetimeScope::Root()->Resolver(); }
    template <class Scope>
    Scope* ActiveScope() {
        return app.Scenes().ActiveScene().FindComponent<Scope>();
    }

    std::filesystem::path dataDir;
    Engine::LogCapture log;
    Engine::Application app;
};
