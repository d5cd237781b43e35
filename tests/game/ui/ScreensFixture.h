#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "core/Application.h"
#include "game/boot/BootFixture.h"
#include "input/InputSystem.h"
#include "ui/Panel.h"
#include "ui/UIDocument.h"
#include "ui/VisualElement.h"

// The game booted headless straight into a level, with the level's real UI document.
class ScreensFixture : public BootFixture {
protected:
    // Writes a save file holding these coins before the boot reads it.
    void SeedSave(float coins, int level = 0) {
        std::filesystem::create_directories(SaveFile().parent_path());
        std::ofstream(SaveFile()) << "{\"<PlayerProgressData>k__BackingField\":{\"Level\":" << level
                                  << ",\"LevelInfos\":[]},\"<PlayerResourceData>k__BackingField\":{\"CoinCount\":"
                                  << coins << "}}";
    }
    void StartLevel(int level = 0) {
        GameBootOptions options;
        options.dataDir = dataDir.string();
        options.startLevel = level;
        RegisterGame(app, options);
        ASSERT_TRUE(RunUntilScene("Gameplay"));
        mediator = app.Scenes().ActiveScene().FindComponent<Gameplay::UI::GameplayUIMediator>();
        ASSERT_TRUE(mediator);
        scope = app.Scenes().ActiveScene().FindComponent<GamePlay::GameplayState>();
        ASSERT_TRUE(scope);
    }
    Engine::IObjectResolver& Level() { return scope->Resolver(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            app.Step();
        }
    }
    static bool Shown(const Engine::UI::VisualElement* root) {
        auto display = root->Style().GetDisplay();
        return !display || *display == Engine::UI::Display::Flex;
    }
    // A tap as a finger gives it: down and up over the centre of the element, through the input
    // system, in screen pixels.
    void Tap(Engine::UI::VisualElement& element) {
        Engine::UI::Panel* panel = element.GetPanel();
        ASSERT_TRUE(panel);
        const Engine::RectF bound = element.WorldBound();
        const Engine::Vector2 screen = panel->PanelToScreen({bound.x + bound.w / 2.f, bound.y + bound.h / 2.f});
        auto& input = app.GetService<Engine::InputSystem>();
        input.InjectPointerDown(screen);
        app.Step();
        input.InjectPointerUp(screen);
        app.Step();
    }

    Gameplay::UI::GameplayUIMediator* mediator = nullptr;
    GamePlay::GameplayState* scope = nullptr;
};
