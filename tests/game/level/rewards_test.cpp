/*
 * Runs a loaded level frame by frame and checks what a kill or a wave start hands out: where
 * pooled tokens and items appear, how long they fly and what they pay. Level data is edited before
 * Load() or in the callback given to it, then the effects or loot code is called directly and the
 * results are read from the pool, the HUD bindings and the loot counters. Coins are credited when
 * their tokens arrive, while experience counts within the call, so the tests check both before and
 * after stepping frames.
 */
#include "LevelFixture.h"

#include <cmath>
#include <map>

#include "Quoril/DataSave/PlayerResourceData.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "physics/Rigidbody2D.h"

using namespace LevelTest;

namespace {

class Rewards : public LevelFixture {
protected:
    // The wave list is replaced after the base set-up, so tests that want start items edit
    // waves[0] and still keep the 1000 s group delay.
    void SetUp() override {
        LevelFixture::SetUp();
        // One wave whose only group waits out the test: nothing else happens on the field.
        world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 1000.f}}, false)};
    }
    // The pool hands back idle instances too, so only active ones count as in use. Call it after
    // Load(), because it looks the pool up in the scene.
    std::vector<Engine::GameObject*> Active(const char* asset) {
        std::vector<Engine::GameObject*> out;
        auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
        for (Engine::GameObject* g : pool->GetAllPooledObjects(Engine::TemplateRef(asset)))
            if (g->ActiveSelf()) out.push_back(g);
        return out;
    }
    VfxHelper& Vfx() { return Resolver().Resolve<VfxHelper>(); }
};

}  // namespace

TEST_F(Rewards, TokensBurstWithinTheirRadiiThenFlyOneByOneAndVanishAtTheTarget) {
    Load();
    const Engine::Vector3 p{1.f, -2.f, 0.5f};
    const Engine::Vector3 target{3.f, 8.f, 0.5f};
    const double start = Now();
    // The task is kept so that the test can poll its end; the tokens are already active before the
    // first frame runs.
    Engine::Task<> flight = Vfx().DropAndMoveTarget(p, 6, Engine::TemplateRef("fx/CoinToken"), target);
    EXPECT_EQ(Active("fx/CoinToken").size(), 6u) << "all six are placed in the call";
    // The burst takes 0.5 s and the first token leaves 0.2 s later. Looking at about 0.53 s
    // therefore finds all six at rest where the burst threw them.
    RunSeconds(0.5 + 2 * (1.0 / 60));
    auto tokens = Active("fx/CoinToken");
    ASSERT_EQ(tokens.size(), 6u);
    for (Engine::GameObject* token : tokens) {
        const Engine::Vector3 at = token->transform().Position();
        // Distance is measured in the x/y plane only: each token stops in a ring from 0.4 to 0.9
        // around p and keeps p's depth.
        const float d = std::hypot(at.x - p.x, at.y - p.y);
        EXPECT_GE(d, 0.4f - 1e-4f);
        EXPECT_LE(d, 0.9f + 1e-4f);
        EXPECT_FLOAT_EQ(at.z, p.z);
    }
    // jumpTimer + 0.2 s, two frames per token, then the last flight's 0.6 s.
    const double expected = 0.5 + 0.2 + 6 * 2.0 / 60 + 0.6;
    ASSERT_TRUE(RunUntil([&] { return flight.IsDone(); }, 200));
    // For six tokens the sum is 0.5 + 0.2 + 0.2 + 0.6 = 1.5 s; three frames of slack cover waits
    // that end between frames.
    EXPECT_NEAR(Now() - start, expected, 3.0 / 60);
    EXPECT_TRUE(Active("fx/CoinToken").empty()) << "every token went back to the pool on arrival";
}

TEST_F(Rewards, NoTokensStillTakesTheBurstAndTheFlightTime) {
    Load();
    const double start = Now();
    Engine::Task<> flight = Vfx().CreateXpAnimation({0, 0, 0}, 0);
    ASSERT_TRUE(RunUntil([&] { return flight.IsDone(); }, 200));
    // Without tokens the two frames per token drop out, leaving 1.3 s. The task does not finish at
    // once, so a caller awaiting it keeps the same rhythm.
    EXPECT_NEAR(Now() - start, 0.5 + 0.2 + 0.6, 2.0 / 60);
}

TEST_F(Rewards, CoinsArriveWithTheirTokensAndAreAddedEvenWhenThePoolRunsDry) {
    Gameplay::SO::LootHolder table;
    table.coinCount = 2;
    table.xp = 3;
    auto& coins = world.gameData.PlayerResourceData().CoinCount;
    // A fractional start shows the difference between the stored amount and the HUD: 10.5 + 2 is
    // stored as 12.5 but shown as 12.
    coins = 10.5f;
    Load();
    auto& loot = Resolver().Resolve<LootController>();
    loot.ExecuteLoot(&table, {0, -4, 0});
    EXPECT_FLOAT_EQ(coins, 10.5f) << "the coins wait for their tokens";
    // The token count is not the coin count: two coins show four tokens here, and a single coin
    // shows four in a later test.
    EXPECT_EQ(Active("fx/CoinToken").size(), 4u);
    EXPECT_EQ(Active("fx/XpToken").size(), 3u) << "one experience token per point";
    // Three points move the perk bar to 0.3 within the call, before a token has flown.
    EXPECT_FLOAT_EQ(world.bindings.PerkProgress(), 0.3f);
    ASSERT_TRUE(RunUntil([&] { return coins > 10.5f; }, 200));
    // The wait stops at the first change of the balance, so reading 12.5 here means both coins
    // were added together and not token by token.
    EXPECT_FLOAT_EQ(coins, 12.5f);
    EXPECT_EQ(world.bindings.CoinCount(), 12) << "whole coins on the HUD";
    EXPECT_EQ(loot.CoinsEarned(), 2);
}

TEST_F(Rewards, ACoinBurstThePoolCannotSupplyStillPaysAndReturnsThePlacedTokens) {
    Gameplay::SO::LootHolder table;
    table.coinCount = 5;
    auto& coins = world.gameData.PlayerResourceData().CoinCount;
    Load([](Game::Reusable::ObjectPool& pool) {
        // Two instances and no growth leave the burst short of its tokens.
        for (auto& item : pool.particles)
            if (item.objectToPool.AssetId() == "fx/CoinToken") item = {item.objectToPool, 2, false};
    });
    auto& loot = Resolver().Resolve<LootController>();
    loot.ExecuteLoot(&table, {0, -4, 0});
    // One frame is enough: a burst that cannot be completed pays without waiting for the flight.
    app.Step();
    EXPECT_FLOAT_EQ(coins, 5.f);
    EXPECT_EQ(world.bindings.CoinCount(), 5);
    EXPECT_TRUE(Active("fx/CoinToken").empty()) << "the two placed tokens went back";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "fx/CoinToken"));
}

TEST_F(Rewards, AfterTheLevelEndsKillsStillPayCoinsButNoExperience) {
    Gameplay::SO::LootHolder table;
    table.coinCount = 1;
    table.xp = 4;
    Load();
    // The level is failed while loaded and before the loot runs, so the same call that gave
    // experience above now gives none.
    world.bus.Broker<GameFailMessage>().Publish(GameFailMessage{});
    auto& loot = Resolver().Resolve<LootController>();
    loot.ExecuteLoot(&table, {0, -4, 0});
    EXPECT_TRUE(Active("fx/XpToken").empty());
    EXPECT_EQ(loot.XpEarned(), 0);
    EXPECT_EQ(Active("fx/CoinToken").size(), 4u);
    // The coin still travels with its tokens, so the counter has to be waited for.
    ASSERT_TRUE(RunUntil([&] { return loot.CoinsEarned() == 1; }, 200));
}

TEST_F(Rewards, TheDeathSmokeIsPlacedWhereAsked) {
    Load();
    // Nothing awaits the effect. No frame is stepped before the check, so the smoke has to be
    // placed inside the call.
    Vfx().SmokeParticle({2.f, -4.3f, 0.f}).Forget();
    auto smoke = Active("fx/DeathSmoke");
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_FLOAT_EQ(smoke[0]->transform().Position().x, 2.f);
    EXPECT_FLOAT_EQ(smoke[0]->transform().Position().y, -4.3f);
}

// Start items appear around the authored entry into the tank, wait there unsimulated, then jump
// into the item area and only then fall freely.
TEST_F(Rewards, WaveStartItemsAppearAtTheTanksEntryThenJumpIntoTheItemArea) {
    // The last number is how many items appear; the pool entry added below holds as many.
    world.waves->waves[0].StartItems = {{Gameplay::Behaviours::ItemType::Attack, 0, 2}};
    const Engine::Vector3 entry{1.5f, 6.8f, 0.f};
    Load([&](Game::Reusable::ObjectPool& pool) {
        pool.itemsToPool.push_back({Engine::TemplateRef("items/Attack_0"), 2, true});
        Engine::GameObject* way = pool.gameObject().GetScene()->CreateObject("ItemEntry");
        // The entry's depth of 3 differs from the 0 expected of the items, which shows that only
        // its x and y are used.
        way->transform().SetPosition({entry.x, entry.y, 3.f});
        world.setup.lootControllerData.spawnPosition = way;
    });
    auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
    auto items = [&] {
        std::vector<Engine::GameObject*> out;
        for (Engine::GameObject* g : pool->GetAllPooledObjects(Engine::TemplateRef("items/Attack_0")))
            if (g->ActiveSelf()) out.push_back(g);
        return out;
    };
    ASSERT_TRUE(RunUntil([&] { return items().size() == 2; }, 5));
    for (Engine::GameObject* item : items()) {
        if (auto* body = item->GetComponent<Engine::Rigidbody2D>()) {
            EXPECT_FALSE(body->Simulated());
        }
        const Engine::Vector3 at = item->transform().Position();
        EXPECT_LE(std::fabs(at.x - entry.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(at.y - entry.y), 0.5f + 1e-5f);
        EXPECT_FLOAT_EQ(at.z, 0.f);  // among the other items, whatever the entry's depth
    }
    // Each lands within 1 of the area's centre, and only then is simulated again.
    std::map<Engine::GameObject*, Engine::Vector3> landed;
    for (int frame = 0; frame < 120 && landed.size() < 2; ++frame) {
        app.Step();
        for (Engine::GameObject* item : items()) {
            auto* body = item->GetComponent<Engine::Rigidbody2D>();
            // Only the first simulated position of each item is kept, because from then on gravity
            // moves it away from its landing point.
            if (body && body->Simulated() && !landed.count(item)) landed[item] = item->transform().Position();
        }
    }
    ASSERT_EQ(landed.size(), 2u);
    for (auto& [item, at] : landed) {
        // The item area is centred on (0, 4), well below the entry at y 6.8, so an item that never
        // jumped would fail here.
        EXPECT_LE(std::fabs(at.x - 0.f), 1.f + 1e-4f);
        EXPECT_LE(std::fabs(at.y - 4.f), 1.f + 1e-4f);
    }
}

// Without an authored entry they appear around the world origin.
TEST_F(Rewards, WithoutAnEntryStartItemsAppearAroundTheOrigin) {
    world.waves->waves[0].StartItems = {{Gameplay::Behaviours::ItemType::Attack, 0, 1}};
    Load([](Game::Reusable::ObjectPool& pool) { pool.itemsToPool.push_back({Engine::TemplateRef("items/Attack_0"), 1, true}); });
    auto* pool = scene->FindComponent<Game::Reusable::ObjectPool>();
    Engine::GameObject* item = nullptr;
    // The predicate also stores the item it finds, so the pointer is set once the assertion
    // passes.
    ASSERT_TRUE(RunUntil([&] {
        for (Engine::GameObject* g : pool->GetAllPooledObjects(Engine::TemplateRef("items/Attack_0")))
            if (g->ActiveSelf()) item = g;
        return item != nullptr;
    }, 5));
    // The scatter is the same 0.5 each way as with an entry, only centred on zero.
    EXPECT_LE(std::fabs(item->transform().Position().x), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(item->transform().Position().y), 0.5f + 1e-5f);
}
