// The parallel search in-process: helpers beside the main worker on one
// table, to a fixed depth, stopped mid-search and restarted. Built under
// ThreadSanitizer by `make test-tsan`, which runs every Threads* suite.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "rules/fen.h"
#include "board/move.h"
#include "eval/eval.h"
#include "eval/eval_support.h"
#include "rules/legal.h"
#include "search/engine.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/tt.h"
#include "search/worker.h"
#include "support/board_check.h"

namespace {

// Stops the search at the given periodic check of the main thread.
class StopAfterChecks final : public SearchListener {
public:
    int stop_at = INT_MAX;
    int checks = 0;
    SharedSearch* shared = nullptr;
    void poll_input() override {
        if (++checks >= stop_at) shared->stop_requested = true;
    }
};

struct ParallelSearch {
    SharedSearch shared;
    SearchWorker main;
    SearchThreads helpers;
    StopAfterChecks listener;
};

constexpr const char* MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

std::unique_ptr<ParallelSearch> parallel_search() {
    auto search = std::make_unique<ParallelSearch>();
    tt_init(search->shared.table);
    tt_allocate(search->shared.table, 4);
    eval_caches_allocate(search->main.caches);
    search->listener.shared = &search->shared;
    search->shared.listener = &search->listener;
    worker_init(search->main, search->shared);
    return search;
}

void release(ParallelSearch& search) {
    search.helpers.shutdown();
    tt_release(search.shared.table);
    eval_caches_release(search.main.caches);
}

bool legal_in(const char* fen, Move move) {
    Board board = board_of(fen);
    MoveList list;
    gen_legal_moves(list, board);
    for (int i = 0; i < list.size; ++i)
        if (list.moves[i] == move) return true;
    return false;
}

SearchLimits depth_limits(int depth) {
    SearchLimits limits{};
    limits.depth_capped = true;
    limits.depth_cap = depth;
    return limits;
}

TEST(Threads, HelpersSearchToAFixedDepthAndAddTheirNodes) {
    auto search = parallel_search();
    const Board board = board_of(MIDDLEGAME);
    search->helpers.resize(search->shared, 3);
    EXPECT_EQ(search->helpers.size(), 3);
    for (int round = 0; round < 8; ++round) {
        tt_clear(search->shared.table);
        search->helpers.search(search->shared, search->main, board, depth_limits(6));
        EXPECT_TRUE(legal_in(MIDDLEGAME, search->main.best.move)) << round;
        EXPECT_EQ(search->main.best.line[0], search->main.best.move) << round;
        EXPECT_GE(search->main.best.depth, 6) << round;
        EXPECT_LE(search->main.best.depth, 6) << round;  // helpers stop at the cap too
        EXPECT_GT(search->main.total_nodes, search->main.nodes) << round;
        EXPECT_EQ(search->main.total_nodes, search->shared.searched_nodes.load()) << round;
    }
    release(*search);
}

TEST(Threads, StoppedMidSearchAndRestartedManyTimes) {
    auto search = parallel_search();
    const char* const fens[] = {MIDDLEGAME, ENDGAME};
    search->helpers.resize(search->shared, 4);
    for (int round = 0; round < 40; ++round) {
        const char* fen = fens[round % 2];
        const Board board = board_of(fen);
        SearchLimits limits{};
        limits.ignore_limits = true;  // "go infinite": only the stop request ends it
        search->listener.checks = 0;
        search->listener.stop_at = 2 + round % 7;
        search->helpers.search(search->shared, search->main, board, limits);
        EXPECT_TRUE(search->shared.stop_requested) << round;
        ASSERT_TRUE(legal_in(fen, search->main.best.move)) << round << " " << fen;
        // The ponder move, when there is one, is legal after the best move.
        Board after = board_of(fen);
        Move line[LINE_CAPACITY];
        for (int i = 0; i < LINE_CAPACITY; ++i) line[i] = search->main.best.line[i];
        line_keep_legal(line, after);
        EXPECT_EQ(line[0], search->main.best.line[0]) << round;
        EXPECT_EQ(line[1], search->main.best.line[1]) << round;
    }
    release(*search);
}

TEST(Threads, ResizedBetweenSearches) {
    auto search = parallel_search();
    const Board board = board_of(MIDDLEGAME);
    const int counts[] = {2, 0, 5, 1, 7, 0, 3};
    for (int count : counts) {
        search->helpers.resize(search->shared, count);
        EXPECT_EQ(search->helpers.size(), count);
        EXPECT_EQ(search->shared.helper_count, count);
        search->helpers.search(search->shared, search->main, board, depth_limits(5));
        EXPECT_TRUE(legal_in(MIDDLEGAME, search->main.best.move)) << count;
    }
    release(*search);
}

// Without helpers the search is exactly the one-thread search: same nodes,
// same move, same value, whether or not helpers ever ran before.
TEST(Threads, NoHelpersIsTheOneThreadSearch) {
    const Board board = board_of(MIDDLEGAME);
    auto plain = parallel_search();
    search_start(plain->shared, plain->main, board, depth_limits(7));

    auto pooled = parallel_search();
    pooled->helpers.resize(pooled->shared, 3);
    pooled->helpers.search(pooled->shared, pooled->main, board, depth_limits(3));
    pooled->helpers.resize(pooled->shared, 0);
    tt_clear(pooled->shared.table);
    eval_caches_release(pooled->main.caches);
    eval_caches_allocate(pooled->main.caches);
    pooled->helpers.search(pooled->shared, pooled->main, board, depth_limits(7));

    EXPECT_EQ(pooled->main.nodes, plain->main.nodes);
    EXPECT_EQ(pooled->main.total_nodes, plain->main.nodes);
    EXPECT_EQ(pooled->main.best.move, plain->main.best.move);
    EXPECT_EQ(pooled->main.best.value, plain->main.best.value);
    release(*plain);
    release(*pooled);
}

// A position without moves starts no helper and still ends, without a
// helper's line left from the search before it.
TEST(Threads, MatedRootEndsWithoutAMove) {
    auto search = parallel_search();
    const char* mated = "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
    search->helpers.resize(search->shared, 3);
    search->helpers.search(search->shared, search->main, board_of(MIDDLEGAME), depth_limits(5));
    search->helpers.search(search->shared, search->main, board_of(mated), depth_limits(5));
    EXPECT_EQ(search->main.best.move, MOVE_NONE);
    release(*search);
}

}  // namespace
