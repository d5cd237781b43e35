/*
 * Exercises storage that is handed out again after use: scratch vectors tied to a C++ scope, and
 * raw blocks whose size is given again on free. The tests fill what they receive and read it back
 * while other storage is live, so sharing shows as changed contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "core/BlockRecycler.h"
#include "core/ScratchVector.h"

namespace {

TEST(ScratchVector, NestedUsesNeverShareABuffer) {
    {
        // Gone before outer exists, so the pool has a used buffer of 64 sevens to offer when outer
        // asks.
        Engine::ScratchVector<int> warm;
        warm->assign(64, 7);
    }
    Engine::ScratchVector<int> outer;
    EXPECT_TRUE(outer->empty()) << "a reused buffer comes back cleared";
    outer->assign({1, 2, 3});
    {
        Engine::ScratchVector<int> inner;
        EXPECT_TRUE(inner->empty());
        inner->assign(100, 9);
        EXPECT_NE(inner->data(), outer->data());
    }
    EXPECT_EQ(*outer, (std::vector<int>{1, 2, 3}));
}

struct Live {
    unsigned char* block;
    size_t bytes;
    unsigned char fill;
};

void Check(const std::vector<Live>& live) {
    for (const Live& l : live)
        for (size_t i = 0; i < l.bytes; ++i) ASSERT_EQ(l.block[i], l.fill) << "block of " << l.bytes << " bytes overwritten";
}

// Blocks handed out twice, or handed out too small for their request, show as overwritten fills.
TEST(BlockRecycler, LiveBlocksStayDistinctThroughReuse) {
    std::vector<Live> live;
    // 31, 32, 33 and 4096, 4097 straddle round sizes, where wrong rounding would give a block too
    // short.
    const size_t sizes[] = {1, 8, 31, 32, 33, 64, 100, 256, 1000, 4096, 4097, 20000};
    // Three rounds of 12 sizes by 4 blocks use fills 1 to 144, so no two blocks share a fill.
    unsigned char fill = 1;
    for (int round = 0; round < 3; ++round) {
        for (size_t bytes : sizes)
            for (int k = 0; k < 4; ++k) {
                auto* b = static_cast<unsigned char*>(Engine::RecycledAllocate(bytes));
                std::memset(b, fill, bytes);
                live.push_back({b, bytes, fill++});
            }
        Check(live);
        std::set<unsigned char*> distinct;
        for (const Live& l : live) distinct.insert(l.block);
        ASSERT_EQ(distinct.size(), live.size());
        // Free every other block, so the next round reuses them between live neighbours.
        std::vector<Live> kept;
        for (size_t i = 0; i < live.size(); ++i) {
            if (i % 2) Engine::RecycledFree(live[i].block, live[i].bytes);
            else kept.push_back(live[i]);
        }
        // Live blocks go 48 to 24, 72 to 36, then 84 to 42.
        live = kept;
    }
    Check(live);
    for (const Live& l : live) Engine::RecycledFree(l.block, l.bytes);
}

TEST(BlockRecycler, ABlockMayBeFreedOnAnotherThread) {
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i) blocks.push_back(Engine::RecycledAllocate(48));
    // Joined before this thread allocates again, so the two threads never use the recycler at
    // once.
    std::thread([&] {
        for (void* b : blocks) Engine::RecycledFree(b, 48);
        void* again = Engine::RecycledAllocate(40);
        std::memset(again, 0, 40);
        Engine::RecycledFree(again, 40);
    }).join();
    void* mine = Engine::RecycledAllocate(48);
    std::memset(mine, 0, 48);
    Engine::RecycledFree(mine, 48);
}

}  // namespace
