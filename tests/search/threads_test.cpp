// The parallel search in-process: helpers beside the main worker on one
// table, to a fixed depth, stopped mid-search and restarted. Built under
// ThreadSanitizer by `make test-tsan`, which runs every Threads* suite.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <thread>

#include "rules/fen.h"
#include "board/move.h"
#include "eval/eval.h"
#include "eval/eval_support.h"
#include "rules/legal.h"
#include "search/engine.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/worker.h"
#include "support/board_check.h"

namespace {

// Stops the search at the given periodic check of the main thread.
class StopAfterChecks final : public SearchListener {
public:
    int stop_at = INT_MAX;
    int checks = 0;
    Engine* engine = nullptr;
    void poll_input() override {
        if (++checks >= stop_at) engine->stop();
    }
};

struct ParallelSearch {
    StopAfterChecks listener;
    Engine engine{&listener};
};

constexpr const char* MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

// An engine on `threads` threads with a small table; the engine frees
// everything it took when it goes.
std::unique_ptr<ParallelSearch> parallel_search(int threads) {
    auto search = std::make_unique<ParallelSearch>();
    search->listener.engine = &search->engine;
    search->engine.settings.hash_megabytes = 4;
    search->engine.settings.threads = threads;
    search->engine.prepare();
    return search;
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
    auto search = parallel_search(4);
    Engine& engine = search->engine;
    const Board board = board_of(MIDDLEGAME);
    for (int round = 0; round < 8; ++round) {
        engine.clear_table();
        engine.search(board, depth_limits(6));
        EXPECT_EQ(engine.helper_count(), 3);
        const SearchWorker& main = engine.main();
        EXPECT_TRUE(legal_in(MIDDLEGAME, main.best.move)) << round;
        EXPECT_EQ(main.best.line[0], main.best.move) << round;
        EXPECT_GE(main.best.depth, 6) << round;
        EXPECT_LE(main.best.depth, 6) << round;  // helpers stop at the cap too
        EXPECT_GT(main.total_nodes, main.nodes) << round;
        EXPECT_EQ(main.total_nodes, engine.shared().searched_nodes.load()) << round;
    }
}

TEST(Threads, StoppedMidSearchAndRestartedManyTimes) {
    auto search = parallel_search(5);
    Engine& engine = search->engine;
    const char* const fens[] = {MIDDLEGAME, ENDGAME};
    for (int round = 0; round < 40; ++round) {
        const char* fen = fens[round % 2];
        const Board board = board_of(fen);
        SearchLimits limits{};
        limits.ignore_limits = true;  // "go infinite": only the stop request ends it
        search->listener.checks = 0;
        search->listener.stop_at = 2 + round % 7;
        engine.search(board, limits);
        const SearchWorker& main = engine.main();
        EXPECT_TRUE(engine.stop_requested()) << round;
        ASSERT_TRUE(legal_in(fen, main.best.move)) << round << " " << fen;
        // The ponder move, when there is one, is legal after the best move.
        Board after = board_of(fen);
        Move line[LINE_CAPACITY];
        for (int i = 0; i < LINE_CAPACITY; ++i) line[i] = main.best.line[i];
        line_keep_legal(line, after);
        EXPECT_EQ(line[0], main.best.line[0]) << round;
        EXPECT_EQ(line[1], main.best.line[1]) << round;
    }
}

TEST(Threads, ResizedBetweenSearches) {
    auto search = parallel_search(1);
    Engine& engine = search->engine;
    const Board board = board_of(MIDDLEGAME);
    const int counts[] = {2, 0, 5, 1, 7, 0, 3};
    for (int count : counts) {
        engine.settings.threads = count + 1;
        engine.search(board, depth_limits(5));
        EXPECT_EQ(engine.helper_count(), count);
        EXPECT_TRUE(legal_in(MIDDLEGAME, engine.main().best.move)) << count;
    }
}

// Without helpers the search is exactly the one-thread search: same nodes,
// same move, same value, whether or not helpers ever ran before.
TEST(Threads, NoHelpersIsTheOneThreadSearch) {
    const Board board = board_of(MIDDLEGAME);
    auto plain = parallel_search(1);
    plain->engine.search(board, depth_limits(7));

    auto pooled = parallel_search(4);
    SearchWorker& main = pooled->engine.main();
    pooled->engine.search(board, depth_limits(3));
    pooled->engine.settings.threads = 1;
    pooled->engine.clear_table();
    eval_caches_release(main.caches);
    eval_caches_allocate(main.caches);
    pooled->engine.search(board, depth_limits(7));

    EXPECT_EQ(pooled->engine.helper_count(), 0);
    EXPECT_EQ(main.nodes, plain->engine.main().nodes);
    EXPECT_EQ(main.total_nodes, plain->engine.main().nodes);
    EXPECT_EQ(main.best.move, plain->engine.main().best.move);
    EXPECT_EQ(main.best.value, plain->engine.main().best.value);
}

// A position without moves starts no helper and still ends, without a
// helper's line left from the search before it.
TEST(Threads, MatedRootEndsWithoutAMove) {
    auto search = parallel_search(4);
    const char* mated = "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
    search->engine.search(board_of(MIDDLEGAME), depth_limits(5));
    search->engine.search(board_of(mated), depth_limits(5));
    EXPECT_EQ(search->engine.main().best.move, MOVE_NONE);
}

// Two engines searching at once share nothing: each finds exactly what one
// finds alone, node for node.
TEST(Threads, TwoEnginesSideBySideAreIndependent) {
    const Board board = board_of(MIDDLEGAME);
    auto alone = parallel_search(1);
    alone->engine.search(board, depth_limits(7));

    auto first = parallel_search(1);
    auto second = parallel_search(1);
    std::thread other([&] { second->engine.search(board, depth_limits(7)); });
    first->engine.search(board, depth_limits(7));
    other.join();
    for (const ParallelSearch* search : {first.get(), second.get()}) {
        EXPECT_EQ(search->engine.main().nodes, alone->engine.main().nodes);
        EXPECT_EQ(search->engine.main().best.move, alone->engine.main().best.move);
        EXPECT_EQ(search->engine.main().best.value, alone->engine.main().best.value);
    }
}

// An engine goes with its helpers waiting, after a finished or a stopped
// search, or before any search: every thread is joined and all its memory
// freed (the sanitizer builds check both).
TEST(Threads, EngineGoesWithItsHelpers) {
    const Board board = board_of(MIDDLEGAME);
    for (int round = 0; round < 6; ++round) {
        auto search = parallel_search(2 + round);
        if (round % 3 == 0) continue;
        SearchLimits limits = depth_limits(round % 3 == 1 ? 4 : 60);
        search->listener.stop_at = 2;
        search->engine.search(board, limits);
        EXPECT_EQ(search->engine.helper_count(), 1 + round);
        EXPECT_TRUE(legal_in(MIDDLEGAME, search->engine.main().best.move)) << round;
    }
}

}  // namespace
