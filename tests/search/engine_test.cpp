// The engine object on its own: a new table size, and engines that must not
// share anything. Its protocol side is covered by the conversations in
// tests/uci.
#include <gtest/gtest.h>

#include "board/move.h"
#include "search/engine.h"
#include "search/tt.h"
#include "search/worker.h"
#include "search/search_support.h"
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

// A game position seen once before the root is no draw yet under the game
// rule, so the search no longer takes the repetition of a lost position as
// a draw; the default rule keeps scoring it 0.
TEST(Engine, GameRepetitionRuleNeedsTheThirdOccurrence) {
    const Board board = search_board("8/8/p5p1/Pp2B1k1/4P3/4K2b/4B3/8 b - - 0 61",
                                     "h3c8 e2d1 g5h4 e3d4 c8e6 d4e3");
    const Move repeat = move_from_text("e6c8", board, false);
    struct Case { bool pruning, game_rule, draw; };
    constexpr Case CASES[] = {{false, false, true}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : CASES) {
        Engine engine;
        engine.settings.hash_megabytes = 1;
        engine.prepare();
        SearchLimits limits = depth_limits(12);
        limits.frontier_pruning = c.pruning;
        limits.game_repetition_rule = c.game_rule;
        engine.search(board, limits);
        const BestLine& best = engine.main().best;
        if (c.draw) {
            EXPECT_EQ(best.value, 0) << c.pruning;
            EXPECT_EQ(best.move, repeat) << c.pruning;
        } else {
            EXPECT_LT(best.value, -100) << c.pruning;
            EXPECT_NE(best.move, repeat) << c.pruning;
        }
    }
}

namespace {

// Counts the main thread's periodic checks, each of which reads the clock.
class CountChecks final : public SearchListener {
public:
    int checks = 0;
    void poll_input() override { ++checks; }
};

}  // namespace

// Against the clock the search reads it about every millisecond whatever its
// node rate; a fixed period of 10,000 nodes left 27 ms between reads at a
// sanitized build's rate. The bound leaves room for a loaded machine.
TEST(Engine, ClockIsReadAboutEveryMillisecond) {
    struct Case { const char* fen; double seconds; };
    const Case CASES[] = {
        {MIDDLEGAME, 0.3},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0.3},
    };
    for (const Case& c : CASES) {
        CountChecks listener;
        Engine engine(&listener);
        engine.settings.hash_megabytes = 4;
        engine.prepare();
        SearchLimits limits{};
        limits.time_capped = true;
        limits.time_budget = c.seconds;
        limits.time_ceiling = c.seconds;
        engine.search(board_of(c.fen), limits);
        const double milliseconds = 1000.0 * engine.main().elapsed;
        EXPECT_GE(milliseconds, 100.0) << c.fen;
        EXPECT_GE(listener.checks, milliseconds / 1.5) << c.fen << ": " << engine.main().nodes << " nodes";
    }
}

// The result carries the main worker's line: the ponder move is the line's
// second move, none when the line ends after the move (a mate) or there is
// no move at all.
TEST(Engine, SearchReturnsTheBestLineAsItsResult) {
    struct Case { const char* fen; int depth; const char* move; int score; bool ponder; };
    const Case CASES[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "a1a8", 29999, false},  // mate in one
        {"3k4/8/8/8/8/8/3r4/r3K3 w - - 0 1", 3, "e1d2", SCORE_NONE, true},  // the single legal move
        {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3, "", 0, false},        // mated: no move
        {MIDDLEGAME, 4, nullptr, SCORE_NONE, true},
    };
    for (const Case& c : CASES) {
        const Board board = board_of(c.fen);
        Engine engine;
        engine.settings.hash_megabytes = 1;
        engine.prepare();
        const SearchResult result = engine.search(board, depth_limits(c.depth));
        const SearchWorker& worker = engine.main();
        if (c.move != nullptr) {
            char text[8] = "";
            if (result.move != MOVE_NONE) move_to_text(result.move, text, sizeof text);
            EXPECT_STREQ(text, c.move) << c.fen;
        }
        if (c.score != SCORE_NONE) {
            EXPECT_EQ(result.score, c.score) << c.fen;
        }
        EXPECT_EQ(result.move, worker.best.move) << c.fen;
        EXPECT_EQ(result.score, worker.best.value) << c.fen;
        EXPECT_EQ(result.bound, worker.best.bound) << c.fen;
        EXPECT_EQ(result.depth, worker.best.depth) << c.fen;
        EXPECT_EQ(result.nodes, worker.nodes) << c.fen;
        EXPECT_EQ(result.ponder, c.ponder ? worker.best.line[1] : MOVE_NONE) << c.fen;
        if (c.ponder) {
            EXPECT_NE(result.ponder, MOVE_NONE) << c.fen;
        }
        int i = 0;
        for (; worker.best.line[i] != MOVE_NONE; ++i) EXPECT_EQ(result.line[i], worker.best.line[i]) << c.fen;
        EXPECT_EQ(result.line[i], MOVE_NONE) << c.fen;
    }
}
