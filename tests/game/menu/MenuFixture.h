#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/MainMenuUIMediator.h"
#include "game/boot/BootFixture.h"
#include "haptics/Haptics.h"
#include "ui/InlineStyle.h"

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Displayed(const Engine::UI::VisualElement* e) {
    auto display = e->Style().GetDisplay();
    return !display || *display == Engine::UI::Display::Flex;
}

// As the last style pass resolved it.
inline bool Visible(const Engine::UI::VisualElement* e) { return e->ResolvedStyle().visibility() == Engine::UI::Visibility::Visible; }

// The game booted headless into its main menu on real content, with its own data folder.
class MenuFixture : public BootFixture {
protected:
    // A save file written before the boot reads it; sections are JSON objects or empty.
    void SeedSave(const std::string& progress, const std::string& extra = "") {
        std::filesystem::create_directories(SaveFile().parent_path());
        std::ofstream(SaveFile()) << "{\"<PlayerProgressData>k__BackingField\":" << progress << extra << "}";
    }
    // Taps reach the menu once the settings page's build-time hide has ended.
    void OpenMenu(bool waitForHide = true) {
        Engine::Haptics::Get().SetBackend(std::make_unique<Engine::RecordingHapticsBackend>());
        StartGame();
        ASSERT_TRUE(RunUntilScene("MainMenu"));
        FindMenu();
        if (waitForHide) Frames(20);
    }
    void FindMenu() {
        menu = app.Scenes().ActiveScene().FindComponent<Gameplay::UI::MainMenuUIMediator>();
        ASSERT_TRUE(menu);
    }
    Engine::RecordingHapticsBackend& Haptics() { return *Engine::Haptics::Get().Recording(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
            app.Step();
        }
    }
    // Down and up over the element's centre, as a finger gives it.
    void Tap(Engine::UI::VisualElement& element) {
        Engine::UI::Panel* panel = element.GetPanel();
        ASSERT_TRUE(panel);
        const Engine::RectF b = element.WorldBound();
        const Engine::Vector2 at = panel->PanelToScreen({b.x + b.w / 2.f, b.y + b.h / 2.f});
        auto& input = app.GetService<Engine::InputSystem>();
        input.InjectPointerDown(at);
        app.Step();
        input.InjectPointerUp(at);
        app.Step();
    }
    void SaveNow() {
        auto save = Root().Resolve<Quoril::DataSave::GameData>().Save();
        RunUntilDone(save);
    }
    void BackToMenu() {
        auto load = Root().Resolve<GamePlay::SceneLoader>().LoadRemotableSceneAsync("MainMenu");
        RunUntilDone(load);
        ASSERT_TRUE(RunUntilScene("MainMenu"));
        FindMenu();
        Frames(20);
    }

    Gameplay::UI::MainMenuUIMediator* menu = nullptr;
};
