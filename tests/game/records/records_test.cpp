/*
 * Tests the authored game records and the lookups the game makes on them. One group loads the JSON
 * under content/records into a record database and expects it to pass the content check, to offer
 * usable perks and to answer out-of-range level indexes. A second group builds small holders in
 * memory and pins what a lookup gives for a missing type, a gap in the levels or an empty list.
 * The last test swaps one authored document for a faulty one and expects the content check to
 * throw an error that names the field. Record kinds are registered before documents are loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/GameDatabase.h"
#include "Scripts/GamePlay/SO/GameRecords.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/HealthPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/PoolItemAddActions/AddItemPerkAction.h"
#include "Scripts/GamePlay/SO/PerkGroupHolder.h"
#include "core/Log.h"
#include "serialization/Json.h"
#include "serialization/RecordDatabase.h"
#include "serialization/SerializationError.h"

using namespace Gameplay::SO;
using Gameplay::Behaviours::ItemType;
using Quoril::DataSave::UpgradeType;

namespace {

const std::filesystem::path kRecords = std::filesystem::path(CLAWDROP_SOURCE_DIR) / "content" / "records";

// Gives each test its own freshly loaded database. RegisterKinds runs again for every test in the
// process, so it has to bear being repeated.
class Records : public ::testing::Test {
protected:
    void SetUp() override {
        GameRecords::RegisterKinds();
        db.LoadFolder(kRecords);
    }
    Engine::RecordDatabase db;
};

// The authored content, with one document replaced by the given text.
void LoadWith(Engine::RecordDatabase& db, const std::string& replacedFile, const std::string& text) {
    std::vector<Engine::RecordDatabase::Document> documents;
    for (auto& entry : std::filesystem::recursive_directory_iterator(kRecords)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // The path is taken relative to the records folder with forward slashes, so it compares
        // equal to names such as "waves/Level1Waves.json" on any platform. A replacedFile that
        // matches nothing leaves the authored content unchanged.
        std::string name = std::filesystem::relative(entry.path(), kRecords).generic_string();
        std::ifstream in(entry.path());
        std::string body((std::istreambuf_iterator<char>(in)), {});
        documents.push_back({name, name == replacedFile ? text : body, ""});
    }
    db.LoadDocuments(documents);
}

}  // namespace

TEST_F(Records, AuthoredContentPassesItsChecks) {
    EXPECT_NO_THROW(GameRecords::CheckContent(db));
    auto database = db.Get<GameDatabase>("GameDatabase");
    EXPECT_GE(database->waveData.Waves.size(), 5u);
    // Level names and wave lists are separate tables joined by index, so adding a level means
    // extending both.
    EXPECT_EQ(database->LevelVisualData().LevelCount(), static_cast<int>(database->waveData.Waves.size()));
    EXPECT_NO_THROW(db.Get<Bindings>("Bindings"));
}

// Every threshold can always offer something, one group shows all seven kinds, and every card
// reads as authored with its numbers filled in.
TEST_F(Records, AuthoredPerkGroupsAlwaysOfferAPerkAndTheirCardsFillEveryItem) {
    Gameplay::Models::PlayerRuntimeData stats;
    stats.CoolDown = 2.5f;
    stats.Armor = 1.f;
    stats.ClawSize = 1.f;
    stats.TentacleCount = 1;
    // The largest number of distinct perk kinds found in a single group, not the total over all
    // groups.
    size_t mostKinds = 0;
    for (const auto& group : db.All<PerkGroupHolder>()) {
        SCOPED_TRACE(group->Id());
        std::set<std::string> kinds;
        bool alwaysValid = false;
        for (const auto& ref : group->PerkActions) {
            PerkAction* perk = ref.Get();
            ASSERT_NE(perk, nullptr) << ref.Id();
            // The pointer is dereferenced so that typeid gives the derived class. On the pointer
            // itself it would give the same type for every perk, and the count would stay at 1.
            kinds.insert(typeid(*perk).name());
            alwaysValid = alwaysValid || dynamic_cast<BasicActions::HealthPerkAction*>(perk) ||
                          dynamic_cast<AddItemPerkAction*>(perk);
            // Initialize comes before PerkInfo because the card text takes its numbers from the
            // stats. A '{' left in the text means a placeholder was not filled.
            perk->Initialize(stats);
            const std::string text = perk->PerkInfo();
            EXPECT_FALSE(text.empty()) << perk->Id();
            EXPECT_EQ(text.find('{'), std::string::npos) << perk->Id() << ": " << text;
            ASSERT_NE(perk->PerkViewInfo.Get(), nullptr) << perk->Id();
            EXPECT_FALSE(perk->PerkViewInfo->name.empty()) << perk->Id();
        }
        EXPECT_TRUE(alwaysValid) << "a heal or an add-item perk";
        EXPECT_FALSE(group->GetRandomPerks(stats, 3).empty());
        mostKinds = std::max(mostKinds, kinds.size());
    }
    EXPECT_EQ(mostKinds, 7u);
}

TEST_F(Records, LevelLookupsClampPastTheEnd) {
    auto database = db.Get<GameDatabase>("GameDatabase");
    const WaveDataHolder& holder = database->waveData;
    const int last = static_cast<int>(holder.Waves.size()) - 1;
    EXPECT_EQ(holder.GetWaveData(last + 3), holder.Waves.back().WaveData.Get());
    // Comparing addresses shows that GetPerks hands back the stored list itself and not a copy,
    // here the last level's for index 999.
    EXPECT_EQ(&holder.GetPerks(999), &holder.Waves.back().PerkByXps);
    EXPECT_EQ(holder.GetWaveData(-1), holder.Waves.front().WaveData.Get());
    ASSERT_NE(holder.GetWaveData(0), nullptr);

    WaveData* waves = holder.GetWaveData(0);
    // An index past the end gives the last wave, as a copy. Emptying its enemy list and flipping
    // its flag below must leave the stored wave as it was, since the records are shared.
    WaveInfo copy = waves->GetWaveInfo(waves->WaveCount() + 4);
    EXPECT_EQ(copy.EnemyInfos.size(), waves->waves.back().EnemyInfos.size());
    copy.EnemyInfos.clear();
    copy.mustClear = !copy.mustClear;
    EXPECT_FALSE(waves->waves.back().EnemyInfos.empty());
    EXPECT_NE(waves->waves.back().mustClear, copy.mustClear);
    EXPECT_NE(holder.GetPerks(0).front().perkGroupHolder.Get(), nullptr);
}

// With no entry to clamp to, GetWaveData can answer null, but GetPerks returns a reference and
// GetWaveInfo a value, so those two throw.
TEST(RecordLookups, EmptyListsHaveNoEntry) {
    WaveDataHolder holder;
    EXPECT_EQ(holder.GetWaveData(0), nullptr);
    EXPECT_THROW(holder.GetPerks(0), std::out_of_range);
    WaveData data;
    EXPECT_THROW(data.GetWaveInfo(0), std::out_of_range);
}

TEST(RecordLookups, ItemCatalogue) {
    ItemHolder holder;
    ItemHolderByType knives{ItemType::Knife, {}};
    // The levels leave a gap at 2. Looking up level 2 must give null and not a neighbour, while 3
    // is still found by its level although it sits at index 2.
    for (int level : {0, 1, 3}) knives.items.push_back({ItemType::Knife, Engine::TemplateRef("k" + std::to_string(level)), level});
    holder.ItemHolderByTypes.push_back(knives);
    holder.ItemHolderByTypes.push_back({ItemType::Duck, {}});
    holder.EnemyPrefabs.push_back({EnemyWaveType::Lvl1_Boss, Engine::TemplateRef("boss")});
    // A second prefab for the same enemy type is ignored: the lookup below returns the first,
    // "boss".
    holder.EnemyPrefabs.push_back({EnemyWaveType::Lvl1_Boss, Engine::TemplateRef("second")});

    EXPECT_EQ(holder.GetItemPrefab(ItemType::Knife, 2), nullptr);
    ASSERT_NE(holder.GetItemPrefab(ItemType::Knife, 3), nullptr);
    EXPECT_EQ(holder.GetItemPrefab(ItemType::Knife, 3)->AssetId(), "k3");
    EXPECT_EQ(holder.GetItemPrefab(ItemType::Duck, 0), nullptr);
    // The maximum is the highest level present, so knife level 2 is below it even without an item
    // of its own, and 4 counts as past it. Duck has a row without items and Frog has no row; both
    // count as already at the maximum.
    struct Case {
        ItemType kind;
        int level;
        bool max;
    } cases[] = {{ItemType::Knife, 2, false}, {ItemType::Knife, 3, true}, {ItemType::Knife, 4, true},
                 {ItemType::Duck, 0, true},   {ItemType::Frog, 0, true}};
    for (const auto& c : cases) EXPECT_EQ(holder.IsLevelMax(c.kind, c.level), c.max) << static_cast<int>(c.kind) << " " << c.level;
    EXPECT_EQ(holder.GetEnemyPrefab(EnemyWaveType::Lvl1_Boss)->AssetId(), "boss");
    EXPECT_EQ(holder.GetEnemyPrefab(EnemyWaveType::Lvl2_Boss), nullptr);
}

TEST(RecordLookups, UpgradeRowsAreReadWithinTheTable) {
    StaticUpgradeInfo info{UpgradeType::Attack, {{0, 3}, {50, 4}, {100, 5}}};
    // The maximum is the number of rows, not the last index: with three rows, level 2 still reads
    // the last row and is not yet the maximum, and level 3 is.
    EXPECT_TRUE(info.IsMaxLvl(3));
    EXPECT_FALSE(info.IsMaxLvl(2));
    EXPECT_EQ(info.GetDetail(1).Value, 4);
    EXPECT_EQ(info.GetDetail(7).Value, 5);   // a save from a longer table
    EXPECT_EQ(info.GetDetail(-2).Value, 3);  // repaired saves never hold this, but reads stay inside

    PlayerStaticUpgradeData tables{{info}};
    EXPECT_EQ(tables.GetStaticUpgradeInfo(UpgradeType::Attack).UpgradeDetails.size(), 3u);
    // A type without a table yields an empty one marked None. Zero rows make level 0 the maximum
    // already, and reading a detail gives 0 with a warning instead of failing.
    StaticUpgradeInfo missing = tables.GetStaticUpgradeInfo(UpgradeType::Health);
    EXPECT_EQ(missing.UpgradeType, UpgradeType::None);
    EXPECT_TRUE(missing.IsMaxLvl(0));
    Engine::LogCapture log;
    EXPECT_EQ(missing.GetDetail(2).Value, 0.f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "No upgrade table"));
}

TEST(RecordLookups, LevelNames) {
    LevelVisualData names{{{std::string("A")}, {std::string("B")}}};
    EXPECT_EQ(names.LevelCount(), 2);
    EXPECT_EQ(names.GetLevelVisualInfo(1).LevelName, "B");
    // Names do not clamp as waves do: an index outside the list gives an entry with no name, so
    // another level's name is not shown by mistake.
    EXPECT_FALSE(names.GetLevelVisualInfo(names.LevelCount()).LevelName.has_value());
    EXPECT_FALSE(names.GetLevelVisualInfo(-1).LevelName.has_value());
    EXPECT_TRUE(names.IsOutOfBound(2));
    EXPECT_FALSE(names.IsOutOfBound(1));
}

TEST(ContentChecks, FaultsNameTheRecordAndTheField) {
    GameRecords::RegisterKinds();
    // A valid water block, shared by the cases whose fault lies further on, so that the check does
    // not stop here first.
    const std::string wave = R"("waterLevelInfo": {"waterLevel": 0.5, "animTime": 1})";
    // The authored database with one level's thresholds changed.
    const auto database = [](const std::function<void(Engine::Json&)>& change) {
        std::ifstream in(kRecords / "GameDatabase.json");
        // The file is parsed anew on each call, so one case's change does not carry over into the
        // next.
        Engine::Json json = Engine::Json::parse(in);
        change(json);
        return json.dump();
    };
    // The field is the full path from the record's root with zero-based indexes. Item levels 0 and
    // 2, for example, are blamed on items[1].level, where the sequence breaks, while a start item
    // of an unusable type and level is blamed on the entry as a whole.
    struct Case {
        std::string file;
        std::string text;
        std::string field;
    } cases[] = {
        {"waves/Level1Waves.json",
         R"({"id": "Level1Waves", "type": "WaveData", "waves": [{"waterLevelInfo": {"waterLevel": 0.5, "animTime": 0}}]})",
         "waves[0].waterLevelInfo.animTime"},
        {"waves/Level1Waves.json",
         R"({"id": "Level1Waves", "type": "WaveData", "waves": [{)" + wave +
             R"(, "EnemyInfos": [{"enemyType": 0, "count": 0, "delayTime": 1}]}]})",
         "waves[0].EnemyInfos[0].count"},
        {"waves/Level1Waves.json",
         R"({"id": "Level1Waves", "type": "WaveData", "waves": [{)" + wave +
             R"(, "StartItems": [{"itemType": 6, "level": 5, "count": 1}]}]})",
         "waves[0].StartItems[0]"},
        {"ItemHolder.json",
         R"({"id": "ItemHolder", "type": "ItemHolder", "ItemHolderByTypes": [{"itemType": 6, "items": [
             {"itemType": 6, "prefab": "a", "level": 0}, {"itemType": 6, "prefab": "b", "level": 2}]}]})",
         "ItemHolderByTypes[0].items[1].level"},
        {"perks/Perk_ToClaw.json",
         R"({"id": "Perk_ToClaw", "type": "ClawPerkAction", "PerkViewInfo": "Look_ToClaw", "targetClawType": 0})",
         "targetClawType"},
        {"GameDatabase.json", database([](Engine::Json& j) { j["waveData"]["Waves"][1]["PerkByXps"][2]["needXp"] = 0; }),
         "waveData.Waves[1].PerkByXps[2].needXp"},
        {"GameDatabase.json", database([](Engine::Json& j) { j["waveData"]["Waves"][0]["PerkByXps"] = Engine::Json::array(); }),
         "waveData.Waves[0].PerkByXps"},
        {"perks/Perk_Heal_20.json", R"({"id": "Perk_Heal_20", "type": "HealthPerkAction", "healthAmount": 20})",
         "PerkViewInfo"},
        {"perks/Perk_Items_Attack.json",
         R"({"id": "Perk_Items_Attack", "type": "AddItemPerkAction", "PerkViewInfo": "Look_AddItem",
             "itemTypeToAdd": 6, "itemCountToAdd": 2, "level": 5})",
         "itemTypeToAdd"},
        {"loot/Loot_Lvl1_Boss.json", R"({"id": "Loot_Lvl1_Boss", "type": "LootHolder", "LootItems": [
             {"itemType": 1, "count": 0, "level": 0}]})",
         "LootItems[0].count"},
    };
    for (const auto& c : cases) {
        Engine::RecordDatabase db;
        // Loading stays outside the try block: these documents must load, and their faults must
        // come from CheckContent. An exception thrown here would fail the test.
        LoadWith(db, c.file, c.text);
        try {
            GameRecords::CheckContent(db);
            ADD_FAILURE() << "no fault found in " << c.file;
        } catch (const Engine::LoadError& e) {
            EXPECT_EQ(e.Field(), c.field) << e.what();
            EXPECT_NE(e.Subject().find("record '"), std::string::npos) << e.what();
        }
    }
}
