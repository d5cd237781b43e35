#include <gtest/gtest.h>

#include <string>

#include "Boot/GameBoot.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"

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
        try {
            Engine::GameObject* made = content.Instantiate(id);
            EXPECT_NE(made, nullptr);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}
