/*
 * Both tests boot a bare application, register the game's types, configure the content service and
 * only then instantiate templates by id, without a level or the fight fixture. The first asks only
 * that each listed id yields an object; the second measures sorting orders and world positions on
 * the results. No frame is run in between, so the layout measured is the one the templates give at
 * creation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Boot/GameBoot.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/ShapeRenderer.h"

TEST(CombatContent, EveryTemplateLoads) {
    Engine::Application app;
    RegisterGameTypes();
    auto& content = app.GetService<Engine::ContentService>();
    content.Configure({});
    for (const char* id : {"enemies/Lvl1_Enemy_1", "enemies/Lvl1_Enemy_2", "enemies/Lvl1_Boss", "enemies/Lvl2_Enemy_1",
                           "enemies/Lvl2_Enemy_2", "enemies/Lvl2_Boss", "characters/Player", "weapons/EnemySpit",
                           "weapons/EnemyBolt", "weapons/BossOrb", "texts/DamageText", "texts/DefenceText",
                           "fx/DeathSmoke", "fx/Hit", "fx/CoinToken", "fx/XpToken"}) {
        SCOPED_TRACE(id);
        // Turning an exception into a recorded failure lets the loop go on, so one run names each
        // broken template.
        try {
            Engine::GameObject* made = content.Instantiate(id);
            EXPECT_NE(made, nullptr);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// What the player sees of a crowded lane: the hero's body in front of every enemy's, and each
// enemy's health bar above its tallest part with its floating numbers above the bar.
TEST(CombatContent, TheHeroIsDrawnInFrontOfEnemiesAndBarsClearTheirSilhouettes) {
    Engine::Application app;
    RegisterGameTypes();
    auto& content = app.GetService<Engine::ContentService>();
    content.Configure({});
    // The limits start inverted so that the first renderer replaces both. The lambda has to return
    // void, because ASSERT_TRUE leaves it with a bare return.
    auto bodyOrders = [](Engine::GameObject& root, int& lowest, int& highest) {
        lowest = 1 << 30;
        highest = -(1 << 30);
        Engine::Transform* model = root.transform().Find("Model");
        ASSERT_TRUE(model);
        for (auto* r : model->gameObject().GetComponentsInChildren<Engine::ShapeRenderer>(true)) {
            lowest = std::min(lowest, r->sortingOrder);
            highest = std::max(highest, r->sortingOrder);
        }
    };
    Engine::GameObject* hero = content.Instantiate("characters/Player");
    int heroLow = 0, heroHigh = 0;
    bodyOrders(*hero, heroLow, heroHigh);
    for (const char* id : {"enemies/Lvl1_Enemy_1", "enemies/Lvl1_Enemy_2", "enemies/Lvl1_Boss", "enemies/Lvl2_Enemy_1",
                           "enemies/Lvl2_Enemy_2", "enemies/Lvl2_Boss"}) {
        SCOPED_TRACE(id);
        Engine::GameObject* enemy = content.Instantiate(id);
        int low = 0, high = 0;
        bodyOrders(*enemy, low, high);
        // The hero's lowest part is compared with the enemy's highest, so no two parts can
        // interleave; equal orders fail as well.
        EXPECT_GT(heroLow, high);
        float top = -1e9f;
        Engine::Transform* model = enemy->transform().Find("Model");
        for (auto* r : model->gameObject().GetComponentsInChildren<Engine::ShapeRenderer>(true)) {
            const float scale = r->transform().LossyScale().y;
            // The upper edge lies (1 - pivot) of the scaled height above the position: size 2,
            // pivot 0.5 and scale 1 put it 1 unit higher.
            top = std::max(top, r->transform().Position().y + r->size.y * (1.f - r->pivot.y) * scale);
        }
        Engine::Transform* bar = enemy->transform().Find("HealthBar");
        Engine::Transform* point = enemy->transform().Find("DamagePoint");
        // Only the height above the root is stretched, so a top 2 units above the root needs a bar
        // more than 2.24 above it.
        ASSERT_TRUE(bar && point);
        // The clips stretch a character by up to an eighth.
        EXPECT_GT(bar->Position().y, enemy->transform().Position().y + (top - enemy->transform().Position().y) * 1.12f);
        EXPECT_GT(point->Position().y, bar->Position().y + 0.3f);
    }
}
