/*
 * Holds the items, xp and coins of one drop, with checks on the authored numbers.
 */
#pragma once
#include <vector>

#include "Scripts/GamePlay/SO/ItemLootInfo.h"
#include "Scripts/GamePlay/SO/RecordCheck.h"
#include "serialization/Record.h"

namespace Gameplay::SO {

// What one enemy kind drops when it dies.
class LootHolder : public Engine::Record {
public:
    std::vector<ItemLootInfo> LootItems;
    int xp = 0;
    int coinCount = 0;

    // An empty LootItems passes, as do zero xp and coins, so a kind may drop nothing.
    void CheckContent(const RecordCheck& check) const {
        for (size_t i = 0; i < LootItems.size(); ++i) {
            // ItemLootInfo starts with count 0, so an entry that leaves count out fails here,
            // while the default level 0 passes.
            check.Require(LootItems[i].count >= 1, RecordCheck::Item("LootItems", i) + ".count", "must be at least 1");
            check.Require(LootItems[i].level >= 0, RecordCheck::Item("LootItems", i) + ".level", "must not be negative");
        }
        check.Require(xp >= 0, "xp", "must not be negative");
        check.Require(coinCount >= 0, "coinCount", "must not be negative");
    }

    template <class V>
    void VisitFields(V& v) {
        v("LootItems", LootItems);
        v("xp", xp);
        v("coinCount", coinCount);
    }
};

}  // namespace Gameplay::SO
