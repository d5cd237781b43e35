/*
 * Registers record kinds and validates loaded content. CheckContent first lets the records test
 * their own fields, then compares waves, loot tables and item-adding perks with the catalogue,
 * since those name enemies or items that live in another record. Each rule goes through a
 * RecordCheck built around the record being tested, so that a message can name it. The item
 * actions are not registered here: they do it in their own source files with
 * ENGINE_REGISTER_RECORD.
 */
#include "Scripts/GamePlay/SO/GameRecords.h"

#include "Quoril/DataSave/GameData.h"
#include "Scripts/GamePlay/SO/Bindings.h"
#include "Scripts/GamePlay/SO/FloatingTextHolder.h"
#include "Scripts/GamePlay/SO/GameDatabase.h"
#include "Scripts/GamePlay/SO/ItemAction.h"
#include "Scripts/GamePlay/SO/ItemHolder.h"
#include "Scripts/GamePlay/SO/LootHolder.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/ClawUpgradePerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/CooldownPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/DefencePerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/HealthPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/BasicActions/TentacleUpgradePerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/ClawActions/ClawPerkAction.h"
#include "Scripts/GamePlay/SO/PerkAction/PoolItemAddActions/AddItemPerkAction.h"
#include "Scripts/GamePlay/SO/PerkViewInfo.h"
#include "Scripts/GamePlay/SO/PerkGroupHolder.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "serialization/RecordDatabase.h"
#include "serialization/RecordRegistry.h"

namespace Gameplay::SO {

namespace {

// Kinds appear in messages as their enum numbers: a missing Lvl1_Boss reads "enemy kind 2".
std::string KindText(int value) { return std::to_string(value); }

// Resolves each reference with the catalogue's own lookups and counts a null result as missing. An
// item is looked up by kind and level together, so the message gives both.
void CheckAgainstCatalogue(const Engine::RecordDatabase& records) {
    auto catalogues = records.All<ItemHolder>();
    // Without a catalogue there is nothing to compare with, and this part passes. With several,
    // the first is the reference for every lookup below.
    if (catalogues.empty()) return;
    const ItemHolder& catalogue = *catalogues.front();
    for (const auto& waveData : records.All<WaveData>()) {
        RecordCheck check(*waveData);
        for (size_t w = 0; w < waveData->waves.size(); ++w) {
            const auto& wave = waveData->waves[w];
            // The field path joins the wave part, a dot and the entry part, so that a message
            // points to one entry of one wave.
            const std::string at = RecordCheck::Item("waves", w);
            for (size_t i = 0; i < wave.StartItems.size(); ++i) {
                const auto& item = wave.StartItems[i];
                check.Require(catalogue.GetItemPrefab(item.itemType, item.level) != nullptr,
                              at + "." + RecordCheck::Item("StartItems", i),
                              "item kind " + KindText(static_cast<int>(item.itemType)) + " level " +
                                  std::to_string(item.level) + " is not in the catalogue '" + catalogue.Id() + "'");
            }
            // Enemies have no level here, so the kind alone is the key.
            for (size_t i = 0; i < wave.EnemyInfos.size(); ++i) {
                const auto& group = wave.EnemyInfos[i];
                check.Require(catalogue.GetEnemyPrefab(group.enemyType) != nullptr,
                              at + "." + RecordCheck::Item("EnemyInfos", i) + ".enemyType",
                              "enemy kind " + KindText(static_cast<int>(group.enemyType)) +
                                  " is not in the catalogue '" + catalogue.Id() + "'");
            }
        }
    }
    // A loot table is one flat list, so the entry's index is enough for the path.
    for (const auto& loot : records.All<LootHolder>()) {
        RecordCheck check(*loot);
        for (size_t i = 0; i < loot->LootItems.size(); ++i) {
            const auto& item = loot->LootItems[i];
            check.Require(catalogue.GetItemPrefab(item.itemType, item.level) != nullptr,
                          RecordCheck::Item("LootItems", i),
                          "item kind " + KindText(static_cast<int>(item.itemType)) + " level " +
                              std::to_string(item.level) + " is not in the catalogue '" + catalogue.Id() + "'");
        }
    }
    // A perk adds a single kind of item, so the field name itself is the path.
    for (const auto& perk : records.All<AddItemPerkAction>()) {
        RecordCheck check(*perk);
        check.Require(catalogue.GetItemPrefab(perk->itemTypeToAdd, perk->level) != nullptr, "itemTypeToAdd",
                      "item kind " + KindText(static_cast<int>(perk->itemTypeToAdd)) + " level " +
                          std::to_string(perk->level) + " is not in the catalogue '" + catalogue.Id() + "'");
    }
}

}  // namespace

// A new record kind needs a line here or its own ENGINE_REGISTER_RECORD, or the registry does not
// know it.
void GameRecords::RegisterKinds() {
    using Engine::RecordRegistry;
    RecordRegistry::Register<Quoril::DataSave::GameData>("GameData");
    RecordRegistry::Register<Bindings>("Bindings");
    RecordRegistry::Register<GameDatabase>("GameDatabase");
    RecordRegistry::Register<WaveData>("WaveData");
    RecordRegistry::Register<ItemHolder>("ItemHolder");
    RecordRegistry::Register<LootHolder>("LootHolder");
    RecordRegistry::Register<FloatingTextHolder>("FloatingTextHolder");
    RecordRegistry::Register<PerkGroupHolder>("PerkGroupHolder");
    RecordRegistry::Register<PerkViewInfo>("PerkViewInfo");
    RecordRegistry::Register<ClawPerkAction>("ClawPerkAction");
    RecordRegistry::Register<AddItemPerkAction>("AddItemPerkAction");
    RecordRegistry::Register<BasicActions::CooldownPerkAction>("CooldownPerkAction");
    RecordRegistry::Register<BasicActions::DefencePerkAction>("DefencePerkAction");
    RecordRegistry::Register<BasicActions::HealthPerkAction>("HealthPerkAction");
    RecordRegistry::Register<BasicActions::ClawUpgradePerkAction>("ClawUpgradePerkAction");
    RecordRegistry::Register<BasicActions::TentacleUpgradePerkAction>("TentacleUpgradePerkAction");
}

// A failed check throws, so this order decides which of several faults is reported: a wave's own
// bad field comes before a loot table's.
void GameRecords::CheckContent(const Engine::RecordDatabase& records) {
    for (const auto& database : records.All<GameDatabase>()) database->CheckContent(RecordCheck(*database));
    for (const auto& waveData : records.All<WaveData>()) waveData->CheckContent(RecordCheck(*waveData));
    for (const auto& catalogue : records.All<ItemHolder>()) catalogue->CheckContent(RecordCheck(*catalogue));
    for (const auto& loot : records.All<LootHolder>()) loot->CheckContent(RecordCheck(*loot));
    // Asking for the base type lets one loop reach the different perk kinds, and the virtual
    // CheckContent applies each one's own rules.
    for (const auto& perk : records.All<PerkAction>()) perk->CheckContent(RecordCheck(*perk));
    for (const auto& action : records.All<ItemAction>()) action->CheckContent(RecordCheck(*action));
    // Last, so that the lookups run on a catalogue that has passed its own check.
    CheckAgainstCatalogue(records);
}

}  // namespace Gameplay::SO
