/*
 * Applies the same random additions and removals to FlatKeyTable and to std::unordered_map and
 * requires equal sizes, members and values, at intervals during the run and once more at the end.
 */
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "physics/FlatKeyTable.h"

namespace {

// Keys as the world makes them from two collider ids, most of them sharing one side, so runs
// of neighbouring slots form and removals have to close their gaps.
TEST(FlatKeyTable, AgreesWithAStandardMapThroughGrowthAndRemovalsInTheMiddleOfRuns) {
    Engine::detail::FlatKeyTable<int> table;
    std::unordered_map<uint64_t, int> reference;
    // The fixed seed makes each run replay the same operations, so a reported round can be reached
    // again.
    std::mt19937 random(3);
    auto key = [&] {
        // At most 8 * 400 = 3200 different keys exist, so 20000 rounds keep hitting keys already
        // present.
        const uint64_t a = random() % 8, b = random() % 400;
        return (a << 32) | b;
    };
    for (int round = 0; round < 20000; ++round) {
        const uint64_t k = key();
        if (random() % 3 == 0) {
            table.Erase(k);
            reference.erase(k);
        } else {
            // The sum matches only if a newly added value starts at zero, as operator[] of the map
            // guarantees.
            table.FindOrAdd(k) += round;
            reference[k] += round;
        }
        if (round % 97 == 0) {
            ASSERT_EQ(table.Size(), reference.size()) << "round " << round;
            for (uint64_t probe = 0; probe < 400; ++probe) {
                // One key per low half, with the high half cycling: probe 10 gives 2 above and 10
                // below. Absent keys are probed as well as present ones.
                const uint64_t k2 = ((probe % 8) << 32) | probe;
                const int* found = table.Find(k2);
                auto it = reference.find(k2);
                ASSERT_EQ(found != nullptr, it != reference.end()) << "round " << round << " key " << k2;
                if (found) {
                    EXPECT_EQ(*found, it->second);
                }
            }
        }
    }
    for (const auto& [k, v] : reference) {
        const int* found = table.Find(k);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, v);
    }
    // Generated high halves stop at 7, so this key was never added; erasing it must leave the size
    // alone.
    EXPECT_EQ(table.Find(uint64_t{9} << 32), nullptr);
    table.Erase(uint64_t{9} << 32);
    EXPECT_EQ(table.Size(), reference.size());
}

}  // namespace
