/*
 * Looks up enemy and item templates by linear search, and checks that the lists behind those
 * searches are well formed. Item lookups go through Find to get the kind and then scan its levels;
 * a miss gives null. The returned pointers point into the record's own vectors, so changing those
 * lists can invalidate them.
 */
#include "Scripts/GamePlay/SO/ItemHolder.h"

#include <algorithm>

namespace Gameplay::SO {

// With two entries for one kind the first wins and the second is never reached.
const ItemHolderByType* ItemHolder::Find(Behaviours::ItemType itemType) const {
    for (const auto& entry : ItemHolderByTypes)
        if (entry.itemType == itemType) return &entry;
    return nullptr;
}

const Engine::TemplateRef* ItemHolder::GetEnemyPrefab(EnemyWaveType enemyType) const {
    for (const auto& entry : EnemyPrefabs)
        if (entry.enemyType == enemyType) return &entry.prefab;
    return nullptr;
}

const Engine::TemplateRef* ItemHolder::GetItemPrefab(Behaviours::ItemType itemType, int level) const {
    const ItemHolderByType* entry = Find(itemType);
    if (!entry || entry->items.empty()) return nullptr;
    for (const auto& item : entry->items)
        if (item.level == level) return &item.prefab;
    return nullptr;
}

bool ItemHolder::IsLevelMax(Behaviours::ItemType itemType, int currentLevel) const {
    const ItemHolderByType* entry = Find(itemType);
    // A kind without items counts as finished, so callers see no further level to reach.
    if (!entry || entry->items.empty()) return true;
    int highest = entry->items.front().level;
    // Scans every item because the list need not be sorted: for levels 2, 0, 1 the highest is 2,
    // so level 1 gives false and level 2 gives true.
    for (const auto& item : entry->items) highest = std::max(highest, item.level);
    return currentLevel >= highest;
}

void ItemHolder::CheckContent(const RecordCheck& check) const {
    for (size_t i = 0; i < EnemyPrefabs.size(); ++i)
        check.Require(EnemyPrefabs[i].prefab.IsSet(), RecordCheck::Item("EnemyPrefabs", i) + ".prefab",
                      "names no template");
    for (size_t k = 0; k < ItemHolderByTypes.size(); ++k) {
        const auto& entry = ItemHolderByTypes[k];
        const std::string at = RecordCheck::Item("ItemHolderByTypes", k);
        check.Require(!entry.items.empty(), at + ".items", "a kind needs at least its level 0");
        std::vector<bool> seen(entry.items.size(), false);
        for (size_t i = 0; i < entry.items.size(); ++i) {
            const auto& item = entry.items[i];
            const std::string itemAt = at + "." + RecordCheck::Item("items", i);
            check.Require(item.itemType == entry.itemType, itemAt + ".itemType", "differs from the kind it is listed under");
            check.Require(item.prefab.IsSet(), itemAt + ".prefab", "names no template");
            // With n items, n different levels within 0 to n-1 must cover them all. Levels 0, 1, 3
            // fail on the range and 0, 2, 2 on the repeat. The range tests come first so that seen
            // is not indexed outside its size.
            check.Require(item.level >= 0 && item.level < static_cast<int>(entry.items.size()) &&
                              !seen[static_cast<size_t>(item.level)],
                          itemAt + ".level", "the levels of a kind must run from 0 without gaps or repeats");
            seen[static_cast<size_t>(item.level)] = true;
        }
    }
}

}  // namespace Gameplay::SO
