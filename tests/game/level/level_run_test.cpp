#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "Boot/LevelRunReport.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "game/GameplayHarness.h"
#include "render/Camera.h"
#include "render/ShapeRenderer.h"

using Gameplay::Controllers::WaveController;


// `--level N` goes straight into the level scene with N as the current level, and the run ends
// with a one-line account of it.
TEST_F(GameplayHarness, ALevelStartedFromTheCommandLinePlaysOnItsOwnAndReportsInOneLine) {
    OpenLevel(1);
    ASSERT_FALSE(HasFatalFailure());
    auto* driver = app.Scenes().ActiveScene().FindComponent<WaveController>();
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->LevelNumber(), 1);
    for (int i = 0; i < 60 * 200 && driver->LevelOutcome() == WaveController::Outcome::Playing; ++i) {
        if (i % 30 == 0) PickOfferedPerk();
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

// The shipped level scene: items enter the tank between its walls, over its floor, under its rail
// and above the water of the level's first wave, and the camera keeps its portrait column.
TEST_F(GameplayHarness, TheLevelSceneLetsItemsInFromAboveTheWaterInsideTheTank) {
    OpenLevel(0);
    ASSERT_FALSE(HasFatalFailure());
    Engine::Scene& scene = app.Scenes().ActiveScene();
    Engine::GameObject* entry = scene.FindObject("ItemEntry");
    Engine::GameObject* left = scene.FindObject("WallLeft");
    Engine::GameObject* right = scene.FindObject("WallRight");
    Engine::GameObject* rail = scene.FindObject("Rail");
    Engine::GameObject* floor = scene.FindObject("FloorRight");
    Engine::GameObject* water = scene.FindObject("Water");
    ASSERT_TRUE(entry && left && right && rail && floor && water);
    const Engine::Vector3 at = entry->transform().Position();
    // Items appear within 0.5 of the entry and are 0.8 across.
    EXPECT_GT(at.x - 0.9f, left->transform().Position().x);
    EXPECT_LT(at.x + 0.9f, right->transform().Position().x);
    EXPECT_LT(at.y + 0.9f, rail->transform().Position().y);
    EXPECT_GT(at.y, floor->transform().Position().y + 2.f);
    for (int i = 0; i < 240; ++i) app.Step();  // the first wave's water has risen
    auto* surface = water->GetComponent<Engine::ShapeRenderer>();
    ASSERT_TRUE(surface);
    const float top = water->transform().Position().y + surface->size.y * water->transform().LossyScale().y;
    EXPECT_GT(at.y - 0.9f, top);
    auto* driver = scene.FindComponent<Gameplay::Controllers::WaveController>();
    ASSERT_TRUE(driver);
    Engine::Camera* camera = Engine::Camera::Main();
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->maxAspect, 9.f / 16.f, 1e-4f);
    // Clear of the tool hanging from its rail at its start.
    Engine::GameObject* tool = scene.FindObject("Carriage");
    ASSERT_TRUE(tool);
    EXPECT_GT(std::fabs(at.x - tool->transform().Position().x), 1.5f);
}
