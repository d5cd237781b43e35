/*
 * Checks how ObjectPool fills its categories, hands out instances, grows and fails. Most tests
 * build a small pool in a bare application and inspect its slots directly; the parameterized one
 * opens the shipped level to see that categories from several lists are merged before the fill. An
 * instance goes through a fixed cycle: it is handed out inactive, the taker activates it, and
 * deactivating it makes it free again. The pool also remembers a slot for each category, so the
 * order of takes and releases in a test decides which instance comes next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Boot/GameBoot.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "Scripts/GamePlay/SO/WaveDataHolder.h"
#include "game/GameplayHarness.h"
#include "serialization/Json.h"

using Game::Reusable::ObjectPool;
using Game::Reusable::ParticleObjectPoolItem;
using Engine::GameObject;
using Engine::TemplateRef;

namespace {

// The amount is how many instances the fill creates; expand says whether the pool may create
// another when none is free.
ParticleObjectPoolItem Category(const std::string& asset, int amount, bool expand = true) {
    return {TemplateRef(asset), amount, expand};
}

// A bare application with the game's types and content but no level, so a pool holds just what a
// test lists. The log is captured because the pool reports failures there instead of throwing.
class Pool : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        app.GetService<Engine::ContentService>().Configure({});
    }
    // A pool on its own object in the active scene, filled at once.
    ObjectPool& MakePool(std::vector<ParticleObjectPoolItem> items) {
        GameObject* object = GameObject::Create("Pool");
        // The object stays inactive until its categories are set, because the pool fills when it
        // becomes active. Added to an active object, it would fill from an empty list.
        object->SetActive(false);
        auto& pool = object->AddComponent<ObjectPool>();
        pool.itemsToPool = std::move(items);
        object->SetActive(true);
        return pool;
    }
    // Takes without stepping the application, so the task must already be done when its result is
    // read. The result is null when the pool has nothing to give, and a returned instance is still
    // inactive: activating it is up to the caller.
    GameObject* Take(ObjectPool& pool, const std::string& asset) {
        auto task = pool.GetPooledObjectAsync(TemplateRef(asset));
        EXPECT_TRUE(task.IsDone()) << "a free instance or growth completes in the same step";
        return task.Result();
    }

    Engine::Application app;
    Engine::LogCapture log;
};

}  // namespace

namespace {

// The shipped level with the test's categories on its pool, the pool's object listed after the
// level's scope (as shipped) or, in a copy of the scene file, before it.
class PoolOrder : public GameplayHarness, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GameplayHarness::SetUp();
        std::filesystem::path content;
        if (GetParam()) {
            // The scene is edited in a copy inside the test's data folder, which leaves the
            // shipped content untouched.
            content = dataDir / "content";
            std::filesystem::copy(Engine::ContentService::DefaultContentRoot(), content,
                                  std::filesystem::copy_options::recursive);
            const std::filesystem::path scenePath = content / "scenes" / "Gameplay.json";
            std::ifstream in(scenePath);
            Engine::Json scene = Engine::ParseJson(std::string(std::istreambuf_iterator<char>(in), {}));
            // Closed before the same path is opened again for truncation and writing.
            in.close();
            auto& objects = scene["objects"];
            auto pool = std::find_if(objects.begin(), objects.end(),
                                     [](const Engine::Json& o) { return o.value("name", "") == "ObjectPool"; });
            // A fatal failure in SetUp makes the framework skip the test body, so a renamed pool
            // object cannot pass unnoticed.
            ASSERT_NE(pool, objects.end());
            // Copied out before the erase, which invalidates the iterator. Inserting at the front
            // then lists the pool ahead of every other object, the level's scope included.
            Engine::Json moved = *pool;
            objects.erase(pool);
            objects.insert(objects.begin(), moved);
            std::ofstream(scenePath, std::ios::trunc) << scene.dump();
        }
        PrepareLevel(0, content);
        // Nothing of the level takes an instance before the test looks.
        auto waves = std::make_shared<Gameplay::SO::WaveData>();
        Gameplay::SO::WaveInfo quiet;
        quiet.EnemyInfos = {{Gameplay::SO::EnemyWaveType::Lvl1_Enemy_1, 1, 1.0e5f}};
        waves->waves = {quiet};
        Gameplay::SO::LevelInfo level;
        level.WaveData.Assign("PoolLevel", waves);
        waveDataHolder.Waves.push_back(level);
        ReplaceInRoot([this](Engine::ContainerBuilder& b) { b.RegisterInstance(waveDataHolder); });
        ReplaceInLevel([](Engine::ContainerBuilder& b) {
            auto& pool = *b.GetScene()->FindComponent<ObjectPool>(true);
            // Empties the lists that would add shipped categories. The other four are overwritten
            // below, so exactly five categories remain.
            for (auto* list : {&pool.particles, &pool.mizzardItems, &pool.effectorsItems, &pool.floatingTextsItems,
                               &pool.ducksItems, &pool.frogItems, &pool.pigItems, &pool.octopusItems, &pool.snakeItems,
                               &pool.swordFishItems, &pool.elephantItems})
                list->clear();
            // Each list gets a different asset, so the merged order shows which list an entry came
            // from. The enemy category alone has two instances, which identifies it by size as
            // well.
            pool.itemsToPool = {Category("items/Attack_0", 1)};
            pool.enemyItems = {Category("enemies/Lvl1_Enemy_1", 2)};
            pool.throwObjects = {Category("items/Dynamite_0", 1)};
            pool.lobsterItems = {Category("items/Lobster_0", 1)};
            pool.particles = {Category("items/Emty_0", 1)};
        });
    }
    // A member and not a local, so that the callback given to ReplaceInRoot can still reach it
    // through this if it runs after SetUp has returned.
    Gameplay::SO::WaveDataHolder waveDataHolder;
};

}  // namespace

TEST_P(PoolOrder, CategoriesMergeBeforeTheyFillWhateverTheComponentOrder) {
    OpenLevel(0);
    ASSERT_FALSE(HasFatalFailure());
    app.Step();
    auto* pool = scene->FindComponent<ObjectPool>();
    ASSERT_NE(pool, nullptr);
    std::vector<std::string> order;
    for (auto& item : pool->itemsToPool) order.push_back(item.objectToPool.AssetId());
    // The order is the pool's own merging order, not the order of assignment in SetUp: its own
    // items first, then throw objects, enemies, particles and lobsters. A fill that ran before the
    // merge would miss the categories behind the first.
    EXPECT_EQ(order, (std::vector<std::string>{"items/Attack_0", "items/Dynamite_0", "enemies/Lvl1_Enemy_1",
                                               "items/Emty_0", "items/Lobster_0"}))
        << (GetParam() ? "pool first" : "scope first");
    ASSERT_EQ(pool->CategoryCount(), 5);
    EXPECT_EQ(pool->objectToIndex.at("items/Attack_0"), 0);
    // Index 2 is the enemy category in the merged order, with its two instances.
    EXPECT_EQ(pool->GetAllPooledObjects(2).size(), 2u);
    for (auto& category : pool->pooledObjectsList)
        for (GameObject* instance : category) {
            // Filled instances wait inactive under the pool's own transform, whichever list they
            // came from.
            EXPECT_FALSE(instance->ActiveSelf());
            EXPECT_EQ(instance->transform().Parent(), &pool->transform());
        }
}
INSTANTIATE_TEST_SUITE_P(SceneOrder, PoolOrder, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the runs after the order of the scene's objects, so a failure
                             // shows which order broke.
                             return info.param ? std::string("PoolFirst") : std::string("ScopeFirst");
                         });

TEST_F(Pool, SearchStartsAfterTheLastSlotAndEndsWithIt) {
    ObjectPool& pool = MakePool({Category("items/Attack_0", 3)});
    auto& slots = pool.GetAllPooledObjects(0);
    // With slot 0 remembered at the start, the search goes 1, 2, 0. Slot 1 is busy, so slot 2 is
    // taken although slot 0 is free as well.
    slots[1]->SetActive(true);
    GameObject* got = Take(pool, "items/Attack_0");
    EXPECT_EQ(got, slots[2]);
    EXPECT_EQ(pool.Position(0), 2);
    // Activating and deactivating completes the cycle and frees slot 2. The next search starts
    // behind it, wraps round and takes slot 0, ahead of slots 1 and 2, which are free too.
    got->SetActive(true);
    got->SetActive(false);
    slots[1]->SetActive(false);
    EXPECT_EQ(Take(pool, "items/Attack_0"), slots[0]);
}

TEST_F(Pool, OneInstanceCategoriesYieldTheirInstance) {
    ObjectPool& pool = MakePool({Category("items/Attack_0", 1, false), Category("items/Knife_0", 1, true)});
    GameObject* only = pool.GetAllPooledObjects(0)[0];
    // With a single slot, the search has to wrap round to the slot it last gave out. Repeating the
    // cycle shows that the instance comes back each time and not just once.
    for (int round = 0; round < 3; ++round) {
        GameObject* got = Take(pool, "items/Attack_0");
        ASSERT_EQ(got, only);
        got->SetActive(true);
        EXPECT_EQ(Take(pool, "items/Attack_0"), nullptr) << "in use and may not grow";
        got->SetActive(false);
    }
    GameObject* knife = Take(pool, "items/Knife_0");
    EXPECT_EQ(knife, pool.GetAllPooledObjects(1)[0]);
    // Being allowed to grow does not make the pool grow while an instance is free.
    EXPECT_EQ(pool.GetAllPooledObjects(1).size(), 1u);
}

TEST_F(Pool, AnInstanceIsNotHandedOutAgainBeforeItIsActivated) {
    ObjectPool& pool = MakePool({Category("items/Attack_0", 2, false)});
    GameObject* first = Take(pool, "items/Attack_0");
    // The first instance is still inactive here, so being inactive is not enough to count as free:
    // the pool also holds back what it has handed out. With both held and no growth allowed, the
    // third take yields null.
    GameObject* second = Take(pool, "items/Attack_0");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Take(pool, "items/Attack_0"), nullptr);
    // Going active and inactive again ends the hold on the first instance, while the second stays
    // held because it was never activated.
    first->SetActive(true);
    first->SetActive(false);
    EXPECT_EQ(Take(pool, "items/Attack_0"), first);
}

TEST_F(Pool, GrowthAndEmptyCategories) {
    // An amount of 0 is valid: the category is mapped but empty, and the first take creates its
    // first instance, inactive and parented like the filled ones.
    ObjectPool& pool = MakePool({Category("items/Attack_0", 0), Category("items/Defense_0", 2)});
    EXPECT_TRUE(pool.GetAllPooledObjects(0).empty());
    GameObject* grown = Take(pool, "items/Attack_0");
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(grown->ActiveSelf());
    EXPECT_EQ(grown->transform().Parent(), &pool.transform());
    EXPECT_EQ(pool.GetAllPooledObjects(0).size(), 1u);
    // The two takes give slot 1 and then slot 0, and both become active. The third finds nothing
    // free and appends slot 2, while the remembered slot stays at 0.
    for (int i = 0; i < 2; ++i) Take(pool, "items/Defense_0")->SetActive(true);
    GameObject* third = Take(pool, "items/Defense_0");
    EXPECT_EQ(pool.GetAllPooledObjects(1).size(), 3u);
    EXPECT_EQ(third, pool.GetAllPooledObjects(1)[2]);
    EXPECT_EQ(pool.Position(1), 0) << "growth leaves the remembered slot (the second hand-out)";
}

TEST_F(Pool, UnknownTemplatesYieldNoneAndLogTheirId) {
    ObjectPool& pool = MakePool({Category("items/Attack_0", 1)});
    EXPECT_EQ(Take(pool, "items/NotAuthored"), nullptr);
    // The text is matched literally, so the spelling has to agree with the pool's message.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Exeption= items/NotAuthored"));
}

TEST_F(Pool, TheLaterCategoryOfATemplateWins) {
    ObjectPool& pool = MakePool({Category("items/Attack_0", 1), Category("items/Knife_0", 1), Category("items/Attack_0", 2)});
    // Both categories of the template are filled, but the map keeps one index for each asset id
    // and the later entry overwrites 0 with 2. Takes by id are then served from the later
    // category's two instances.
    EXPECT_EQ(pool.objectToIndex.at("items/Attack_0"), 2);
    GameObject* got = Take(pool, "items/Attack_0");
    auto& later = pool.GetAllPooledObjects(2);
    EXPECT_TRUE(got == later[0] || got == later[1]);
}

TEST_F(Pool, AFailedFillLeavesTheRestUnmapped) {
    ObjectPool& pool = MakePool({Category("items/Attack_0", 2), Category("items/Missing", 2), Category("items/Knife_0", 1)});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Exeption= items/Missing"));
    // The fill goes through the list in order and stops at the first template it cannot load. The
    // category before it stays usable, while the knife behind it is never mapped although its
    // template exists, so taking one yields null.
    EXPECT_EQ(pool.CategoryCount(), 1);
    EXPECT_EQ(pool.objectToIndex.count("items/Missing"), 0u);
    EXPECT_EQ(pool.objectToIndex.count("items/Knife_0"), 0u);
    EXPECT_EQ(Take(pool, "items/Knife_0"), nullptr);
    EXPECT_NE(Take(pool, "items/Attack_0"), nullptr);
}
