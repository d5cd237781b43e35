/*
 * Boots the game with level 1 as its start option, steps it until the level is won or lost, and
 * matches the one-line run summary against a pattern. Either outcome passes, as long as the level
 * ends and enemies have spawned.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Boot/LevelRunReport.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "game/boot/BootFixture.h"

using Gameplay::Controllers::WaveController;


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
    // The cap of 12000 frames, 200 s at 60 frames a second, keeps a level that never ends from
    // hanging the test.
    for (int i = 0; i < 60 * 200 && driver->LevelOutcome() == WaveController::Outcome::Playing; ++i) {
        // Twice a second is often enough that an offered perk does not stay waiting for a choice.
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
