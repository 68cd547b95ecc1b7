#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "eval/eval.h"
#include "eval/pst.h"
#include "search/startup.h"

namespace {

constexpr const char* FEN = "r1bqk2r/ppp2ppp/2n2n2/3pp3/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 0 1";

[[noreturn]] void fail(const char* why) {
    fprintf(stderr, "%s\n", why);
    exit(1);
}

bool same(const ScorePair& a, const ScorePair& b) { return a.opening == b.opening && a.endgame == b.endgame; }

// Runs in a fresh process: the start-up builders only, a position set up,
// then the one-time initialisation, as the engine does with its start position.
void set_up_before_initialisation() {
    for (const auto& row : piece_square_table)
        for (const PstPair& entry : row)
            if (entry.opening != 0 || entry.endgame != 0) fail("piece-square table filled before pst_init");
    engine_tables_init();
    static Board before;
    board_from_fen(before, FEN);
    if (before.pst_opening != 0 || before.pst_endgame != 0) fail("sums not 0 before the initialisation");

    eval_tables_init();
    static Board after;
    board_from_fen(after, FEN);
    if (after.pst_opening == 0 && after.pst_endgame == 0) fail("sums still 0 after the initialisation");

    EvalTrace a;
    EvalTrace b;
    eval_position_traced(before, -30000, 30000, a);
    eval_position_traced(after, -30000, 30000, b);
    // The early board keeps its zero sums; every other term is the same.
    if (a.pst.opening != 0 || a.pst.endgame != 0) fail("the early board's evaluation has piece-square terms");
    if (!same(a.material, b.material) || !same(a.pawns, b.pawns) || !same(a.mobility, b.mobility) ||
        !same(a.shelter, b.shelter) || !same(a.passers, b.passers) || !same(a.patterns, b.patterns))
        fail("terms other than the piece-square sums differ");
    if (a.total.opening != b.total.opening - b.pst.opening || a.total.endgame != b.total.endgame - b.pst.endgame)
        fail("totals differ by more than the piece-square sums");
    exit(0);
}

TEST(EvalInitDeathTest, PositionSetUpBeforeTheInitialisationHasZeroSums) {
    // A re-executed child starts with the process's static state only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(set_up_before_initialisation(), testing::ExitedWithCode(0), "");
}

}  // namespace
