#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "core/Application.h"
#include "game/GameplayHarness.h"
#include "input/InputSystem.h"
#include "ui/Panel.h"
#include "ui/UIDocument.h"
#include "ui/VisualElement.h"

// The shipped level with its real UI document.
class ScreensFixture : public GameplayHarness {
protected:
    // Writes a save file holding these coins before the boot reads it.
    void SeedSave(float coins, int level = 0) {
        std::filesystem::create_directories(SaveFile().parent_path());
        std::ofstream(SaveFile()) << "{\"<PlayerProgressData>k__BackingField\":{\"Level\":" << level
                                  << ",\"LevelInfos\":[]},\"<PlayerResourceData>k__BackingField\":{\"CoinCount\":"
                                  << coins << "}}";
    }
    void StartLevel(int level = 0) {
        OpenLevel(level);
        if (HasFatalFailure()) return;
        mediator = scene->FindComponent<Gameplay::UI::GameplayUIMediator>();
        ASSERT_TRUE(mediator);
    }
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
};
