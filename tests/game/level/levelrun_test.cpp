#include <gtest/gtest.h>

#include <regex>

#include "Boot/LevelRunReport.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "game/boot/BootFixture.h"
#include "input/InputSystem.h"
#include "ui/Panel.h"

using Gameplay::Controllers::WaveController;

namespace {

// A player who takes the first card of every perk offer, by a tap on it.
void PickFirstOfferedCard(Engine::Application& app) {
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

}  // namespace

// `--level N` goes straight into the level scene with N as the current level, and the run ends
// with a one-line account of it.
TEST_F(BootFixture, ALevelStartedFromTheCommandLinePlaysOnItsOwnAndReportsInOneLine) {
    GameBootOptions options;
    options.dataDir = dataDir.string();
    options.startLevel = 1;
    RegisterGame(app, options);
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    auto* driver = app.Scenes().ActiveScene().FindComponent<WaveController>();
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->LevelNumber(), 1);
    for (int i = 0; i < 60 * 200 && driver->LevelOutcome() == WaveController::Outcome::Playing; ++i) {
        if (i % 30 == 0) PickFirstOfferedCard(app);
        app.Step();
    }
    EXPECT_NE(driver->LevelOutcome(), WaveController::Outcome::Playing);
    EXPECT_GT(driver->EnemiesSpawned(), 0);
    const std::string line = LevelRunSummary(app);
    EXPECT_TRUE(std::regex_match(line, std::regex("level 1: (won|lost), waves [0-9]+/[0-9]+, enemies killed [0-9]+/[0-9]+, "
                                                  "simulated [0-9]+\\.[0-9]{2} s, frames [0-9]+, wall [0-9]+\\.[0-9]{2} s")))
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}
