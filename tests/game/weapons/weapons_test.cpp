/*
 * Drives projectiles and pig minions through simulated fight time and checks where they go, whom
 * they hurt and how their lives end. The pooled bullet tests set the runtime values before Load,
 * take a shot from the pool, and then step the clock with RunSeconds or RunUntil before reading
 * positions and health. Other tests build objects by hand to check tween cleanup on disable and
 * the fixed travel of a launched object. The last test needs no fight and feeds JSON straight to
 * the loader to check which numbers it rejects.
 */
#include "game/character/FightFixture.h"

#include <cmath>

#include "Scripts/GamePlay/Behaviours/DamageBehaviours/ProjectTileIBase.h"
#include "Scripts/GamePlay/Behaviours/Weapons/Bullet.h"
#include "Scripts/GamePlay/Behaviours/Weapons/PigMinion.h"
#include "content/ObjectTreeLoader.h"
#include "serialization/SerializationError.h"
#include "tween/Tween.h"

using namespace FightTest;
using Gameplay::Behaviours::Bullet;
using Gameplay::Character::CharacterType;

namespace {

// A bullet of the pool, placed and activated the way a weapon does it.
Bullet* TakeBullet(Game::Reusable::ObjectPool& pool, Engine::Vector3 at) {
    auto task = pool.GetPooledObjectAsync(Engine::TemplateRef("weapons/EnemySpit"));
    Engine::GameObject* shot = task.Result();
    // The position is set while the shot is still inactive, so its active life begins at the
    // requested spot. Aim, damage and target side are left to the caller's Initialize.
    shot->transform().SetPosition(at);
    shot->SetActive(true);
    return shot->GetComponent<Bullet>();
}

}  // namespace

TEST_F(Fight, ARangedEnemysShotFliesToThePlayerHurtsItAndGoesBack) {
    world.runtime.AttackRange = 0.f;
    Load({Wave({{EnemyWaveType::Lvl1_Enemy_2, 1, 0.f}})});
    auto shots = pool->GetAllPooledObjects(Engine::TemplateRef("weapons/EnemySpit"));
    auto flying = [&] {
        for (auto* s : shots)
            if (s->ActiveSelf()) return s;
        // The cast gives both return statements the same type. A bare nullptr would deduce a
        // different one and the lambda would not compile.
        return static_cast<Engine::GameObject*>(nullptr);
    };
    ASSERT_TRUE(RunUntil([&] { return flying() != nullptr; }, 10.0)) << "the clip's OnAttack fires a bullet";
    Engine::GameObject* shot = flying();
    const float fromX = shot->transform().Position().x;
    EXPECT_GT(fromX, player->transform().Position().x + 1.f);
    // Two seconds is shorter than a bullet's three-second lifetime, so going inactive within it
    // points to the hit and not to expiry.
    ASSERT_TRUE(RunUntil([&] { return !shot->ActiveSelf(); }, 2.0));
    Enemy* shooter = ActiveEnemies().front();
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 50.f - shooter->damage) << "one hit";
    EXPECT_LT(shot->transform().Position().x, fromX);
}

TEST_F(Fight, ABulletKeepsItsFirstAimAndEndsItsLifeAfterThreeSeconds) {
    world.runtime.AttackRange = 0.f;
    Load();
    Bullet* bullet = TakeBullet(*pool, {4.f, kGroundY + 0.7f, 0.f});
    bullet->Initialize(player, 1.f, CharacterType::Player);
    EXPECT_NEAR(bullet->transform().Rotation(), 180.f, 0.5f) << "its right axis points at the target";
    // The jump happens after Initialize. A bullet that kept steering would climb towards the new
    // position, and one that flies straight now meets nobody and can live out its full time.
    player->transform().SetPosition({kPlayerX, kGroundY + 20.f, 0.f});  // the target leaves
    RunSeconds(1.0);
    EXPECT_NEAR(bullet->transform().Position().y, kGroundY + 0.7f, 1e-3f) << "aimed once, it does not follow";
    EXPECT_NEAR(bullet->transform().Position().x, 4.f - bullet->speed * 1.0f, 0.15f);
    EXPECT_TRUE(bullet->gameObject().ActiveSelf());
    // One second has already run, so 2.1 more covers the remaining two of the three-second
    // lifetime with a little slack.
    ASSERT_TRUE(RunUntil([&] { return !bullet->gameObject().ActiveSelf(); }, 2.1));
    EXPECT_NEAR(Now(), 3.0 + 10.0 / 60.0, 0.2) << "back in the pool when its lifetime ends";
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 50.f);

    // Back in the pool it stays put, whatever physics steps follow.
    const Engine::Vector3 at = bullet->transform().Position();
    RunSeconds(0.2);
    EXPECT_EQ(bullet->transform().Position(), at);
}

TEST_F(Fight, ABulletPassesTargetsOfTheOtherSide) {
    world.runtime.AttackRange = 0.f;
    Load();
    // Starting 2.3 units to the right and ending more than 1 unit to the left means crossing over
    // 3.3 units in 0.8 seconds, so the path runs through the player.
    Bullet* bullet = TakeBullet(*pool, {kPlayerX + 2.3f, kGroundY + 0.7f, 0.f});
    bullet->Initialize(player, 5.f, CharacterType::Enemy);  // aimed at the player, hurts enemies only
    RunSeconds(0.8);
    EXPECT_TRUE(bullet->gameObject().ActiveSelf());
    EXPECT_LT(bullet->transform().Position().x, kPlayerX - 1.f) << "it flew on through";
    EXPECT_FLOAT_EQ(world.runtime.CurrentHealth, 50.f);
}

TEST_F(Fight, APooledObjectComesBackAtItsAuthoredSizeWithNoTweenOfItsOldLife) {
    world.runtime.AttackRange = 0.f;
    Load();
    Bullet* bullet = TakeBullet(*pool, {2.f, 0.f, 0.f});
    const Engine::Vector3 authored = bullet->transform().LocalScale();
    Engine::Tween grow = Engine::Tween::Scale(bullet->transform(), 3.f, 1.f);
    // Stops while the growth is still under way, so the disable has a live tween to kill.
    RunSeconds(0.3);
    bullet->gameObject().SetActive(false);
    EXPECT_FALSE(grow.IsActive()) << "killed with the object's disable";
    bullet->gameObject().SetActive(true);
    EXPECT_EQ(bullet->transform().LocalScale(), authored);
    // A tween that survived the disable would move the scale again during this wait, which the
    // check right after enabling could not show.
    RunSeconds(0.3);
    EXPECT_EQ(bullet->transform().LocalScale(), authored);

    // A pig minion's pop-in and squash loop end with its life.
    Engine::GameObject* pigObject = Engine::GameObject::Create("Pig");
    Engine::GameObject* model = Engine::GameObject::Create("Model", pigObject);
    // Inactive while it is assembled, so the model is assigned before activation starts the
    // pop-in.
    pigObject->SetActive(false);
    auto& pig = pigObject->AddComponent<Gameplay::Behaviours::PigMinion>();
    pig.model = model;
    pigObject->SetActive(true);
    RunSeconds(0.5);
    EXPECT_TRUE(pig.bounceTween.IsActive()) << "squashing after its pop-in";
    pigObject->SetActive(false);
    EXPECT_FALSE(pig.bounceTween.IsActive());
    pigObject->SetActive(true);
    EXPECT_EQ(pigObject->transform().LocalScale(), (Engine::Vector3{1.f, 1.f, 1.f}));
    // The pop-in scales the model child from zero, while the root checked above stays at full
    // size.
    EXPECT_EQ(model->transform().LocalScale(), Engine::Vector3::Zero()) << "its pop-in starts again";
}

TEST_F(Fight, ALaunchedObjectTravelsTenUnitsAtItsSpeedAndSpinsOnlyWithAnAxis) {
    world.runtime.AttackRange = 0.f;
    Load();
    struct Case {
        float speed;
        Engine::Vector3 axis;
        // Time is the fixed ten units divided by speed: 10 / 5 = 2 seconds and 10 / 20 = 0.5
        // seconds.
        double time;
        bool spins;
    } cases[] = {{5.f, {0.f, 0.f, 1.f}, 2.0, true}, {20.f, {0.f, 0.f, 0.f}, 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Engine::GameObject* thrown = Engine::GameObject::Create("Thrown");
        auto& projectile = thrown->AddComponent<Gameplay::Behaviours::ProjectTileIBase>();
        projectile.rotateAnimAxis = c.axis;
        thrown->transform().SetPosition({0.f, 0.f, 0.f});
        // The direction has length 5 and only its heading counts: (0.6, 0.8) times ten units ends
        // at (6, 8), whatever the speed. Halfway through the time the object should be 5 units
        // out.
        projectile.SelfLaunch({3.f, 4.f, 0.f}, c.speed);
        RunSeconds(c.time * 0.5);
        EXPECT_NEAR(thrown->transform().Position().Magnitude(), 5.f, 0.3f);
        RunSeconds(c.time * 0.5 + 0.05);
        EXPECT_NEAR(thrown->transform().Position().x, 6.f, 1e-3f);
        EXPECT_NEAR(thrown->transform().Position().y, 8.f, 1e-3f);
        // The spin is read well after the flight ends, and it must total between one and four full
        // turns.
        RunSeconds(5.0);
        const float turned = thrown->transform().LocalRotation();
        if (c.spins) {
            EXPECT_GE(turned, 360.f);
            EXPECT_LE(turned, 1440.f);
        } else {
            EXPECT_FLOAT_EQ(turned, 0.f);
        }
        EXPECT_THROW(projectile.SelfLaunch({1.f, 0.f, 0.f}, 0.f), std::invalid_argument);
    }
}

TEST(WeaponContent, ASpeedOrAHealthOfZeroOrBelowIsRejectedWhenContentLoads) {
    Engine::Application app;
    // Registration comes before loading so that the type names in the JSON can be resolved.
    RegisterGameTypes();
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"name":"Shot","components":[{"type":"Bullet","fields":{"speed":0}}]})", "speed"},
        {R"({"name":"Shot","components":[{"type":"PigMinion","fields":{"speed":-2}}]})", "speed"},
        {R"({"name":"Foe","components":[{"type":"Enemy","fields":{"baseHealth":0}}]})", "baseHealth"},
    };
    Engine::Scene& scene = app.Scenes().ActiveScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Engine::ObjectTreeLoader::Instantiate(Engine::ParseJson(c.json), "test.json", scene, nullptr, nullptr);
            // Reached only if loading did not throw. The failure is non-fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const Engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("above 0"), std::string::npos) << e.what();
        }
    }
    // A small positive speed must load, which shows that the limit is zero itself and not some
    // larger minimum.
    EXPECT_NE(Engine::ObjectTreeLoader::Instantiate(
                  Engine::ParseJson(R"({"name":"Shot","components":[{"type":"Bullet","fields":{"speed":0.5}}]})"),
                  "test.json", scene, nullptr, nullptr),
              nullptr);
}
