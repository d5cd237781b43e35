#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "Scripts/GamePlay/GameStates/GameplayState.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "Scripts/GamePlay/UI/InGameView/PerkView.h"
#include "di/ScopeOverrides.h"
#include "game/boot/BootFixture.h"

// The shipped level: the game booted headless straight into a level of the real "Gameplay"
// scene file, under the real root scope, with every registration the game makes. A test may
// replace single registrations of either scope before it boots; each replacement must stand for
// a registration the scope really makes, so a test cannot drift from the game's wiring.
class GameplayHarness : public BootFixture {
protected:
    // The scope components' object names in the shipped scene files.
    static constexpr const char* kLevelScope = "GameplayState";
    static constexpr const char* kRootScope = "ApplicationController";

    void ReplaceInLevel(std::function<void(Engine::ContainerBuilder&)> configure) {
        app.GetService<Engine::ScopeOverrides>().Add(kLevelScope, std::move(configure));
    }
    void ReplaceInRoot(std::function<void(Engine::ContainerBuilder&)> configure) {
        app.GetService<Engine::ScopeOverrides>().Add(kRootScope, std::move(configure));
    }

    // Sets the boot up for that level (save folder, content, the boot's scenes) without opening
    // anything, so a test can read the content first. contentRoot: a copy of the installed
    // content to boot on instead.
    void PrepareLevel(int level = 0, std::filesystem::path contentRoot = {}) {
        if (_prepared) return;
        _prepared = true;
        GameBootOptions options;
        options.dataDir = dataDir.string();
        options.contentRoot = std::move(contentRoot);
        options.startLevel = level;
        options.loadFirstScene = false;
        RegisterGame(app, options);
    }
    // Boots straight into that level and stops at its first activated frame.
    void OpenLevel(int level = 0) {
        PrepareLevel(level);
        app.Scenes().LoadScene("Startup", Engine::SceneSource::BuiltIn);
        ASSERT_TRUE(RunUntilScene("Gameplay")) << BootFailure(app);
        scene = &app.Scenes().ActiveScene();
        levelScope = scene->FindComponent<GamePlay::GameplayState>();
        ASSERT_TRUE(levelScope && levelScope->IsBuilt());
    }
    // Opens the level and waits until it plays: its perk screen fades out over the level's first
    // frames and takes the finger until it has gone, as any screen on top does.
    void BootLevel(int level = 0) {
        OpenLevel(level);
        if (HasFatalFailure()) return;
        if (auto* ui = scene->FindComponent<Gameplay::UI::GameplayUIMediator>())
            for (int i = 0; i < 60 && !ui->PerkView()->IsHidden(); ++i) app.Step();
    }
    // Loads the level scene once more, for a test that plays several, and waits for its new scope.
    void ReopenLevel() {
        GamePlay::GameplayState* previous = levelScope;
        auto load = Root().Resolve<GamePlay::SceneLoader>().LoadRemotableSceneAsync("Gameplay");
        for (int i = 0; i < 300 && app.Scenes().ActiveScene().FindComponent<GamePlay::GameplayState>() == previous; ++i)
            app.Step();
        scene = &app.Scenes().ActiveScene();
        levelScope = scene->FindComponent<GamePlay::GameplayState>();
        ASSERT_TRUE(levelScope && levelScope != previous && levelScope->IsBuilt());
    }
    Engine::IObjectResolver& Level() { return levelScope->Resolver(); }

    Engine::Scene* scene = nullptr;
    GamePlay::GameplayState* levelScope = nullptr;

private:
    bool _prepared = false;
};

// The player's stats a test set, kept so that a level which grows them (perks, level-ups) can be
// opened again from the same start.
class KeptPlayerStats {
public:
    void Keep(const Gameplay::Models::PlayerRuntimeData& r) {
        _kept = {r.Damage, r.Health, r.Armor, r.CritChance, r.MaxHealth, r.AttackTime, r.AttackRange, r.CoolDown,
                 static_cast<float>(r.TentacleCount), r.ClawSize, r.CurrentHealth};
    }
    void Restore(Gameplay::Models::PlayerRuntimeData& r) const {
        if (_kept.empty()) return;
        r.Damage = _kept[0];
        r.Health = _kept[1];
        r.Armor = _kept[2];
        r.CritChance = _kept[3];
        r.MaxHealth = _kept[4];
        r.AttackTime = _kept[5];
        r.AttackRange = _kept[6];
        r.CoolDown = _kept[7];
        r.TentacleCount = static_cast<int>(_kept[8]);
        r.ClawSize = _kept[9];
        r.CurrentHealth = _kept[10];
    }

private:
    std::vector<float> _kept;
};
