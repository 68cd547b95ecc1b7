// The engine object on its own: a new table size, and engines that must not
// share anything. Its protocol side is covered by the conversations in
// tests/uci.
#include <gtest/gtest.h>

#include "board/move.h"
#include "search/engine.h"
#include "search/tt.h"
#include "search/worker.h"
#include "support/board_check.h"

namespace {

constexpr const char* MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

SearchLimits depth_limits(int depth) {
    SearchLimits limits{};
    limits.depth_capped = true;
    limits.depth_cap = depth;
    return limits;
}

}  // namespace

// A Hash value of the same table size keeps the entries; another size gives
// an empty table of that size, which then searches exactly as a new engine
// of that size does.
TEST(Engine, NewHashSizeTakesEffectAtPrepare) {
    const Board board = board_of(MIDDLEGAME);
    Engine engine;
    engine.settings.hash_megabytes = 1;
    EXPECT_FALSE(engine.prepared());
    engine.prepare();
    ASSERT_TRUE(engine.prepared());
    const int small_count = engine.table().count;
    engine.search(board, depth_limits(5));
    EXPECT_GT(tt_used(engine.table()), 0);

    engine.prepare();
    EXPECT_EQ(engine.table().count, small_count);
    EXPECT_GT(tt_used(engine.table()), 0) << "the same size keeps the entries";

    engine.settings.hash_megabytes = 4;
    engine.prepare();
    EXPECT_EQ(engine.table().count, tt_entries_for_hash(4) + TT_CLUSTER_SIZE - 1);
    EXPECT_EQ(tt_used(engine.table()), 0);
    engine.search(board, depth_limits(6));

    Engine fresh;
    fresh.settings.hash_megabytes = 4;
    fresh.prepare();
    fresh.search(board, depth_limits(6));
    EXPECT_EQ(engine.main().nodes, fresh.main().nodes);
    EXPECT_EQ(engine.main().best.move, fresh.main().best.move);
    EXPECT_EQ(engine.main().best.value, fresh.main().best.value);
}
