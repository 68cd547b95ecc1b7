#include <gtest/gtest.h>

#include <span>

#include "eval/eval.h"
#include "eval/eval_support.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(EvalPosition, StartPositionCancelsToZero) {
    const EvalTrace t = trace_of(START);
    EXPECT_EQ(t.exit, EVAL_EXIT_FULL);
    EXPECT_EQ(t.total.opening, 0);
    EXPECT_EQ(t.total.endgame, 0);
    EXPECT_EQ(t.shelter.opening, 0);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(eval_position(eval_board(START), -30000, 30000), 0);
}

struct TermCase {
    const char* fen;
    int opening, endgame;
};

// Each case is evaluated in full and the term has the case's values.
void expect_term(std::span<const TermCase> cases, ScorePair EvalTrace::*term) {
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.fen);
        const EvalTrace t = trace_of(c.fen);
        ASSERT_EQ(t.exit, EVAL_EXIT_FULL);
        EXPECT_EQ((t.*term).opening, c.opening);
        EXPECT_EQ((t.*term).endgame, c.endgame);
    }
}

constexpr TermCase MOBILITY_CASES[] = {
    {"4k3/pp6/8/8/8/8/6PP/N3K3 w - - 0 1", -8, -8},     // knight a1: b3 and c2
    {"4k3/pp6/8/8/8/1P6/6PP/N3K3 w - - 0 1", -12, -12}, // own man on b3 counts 0
    {"4k3/pp6/8/8/8/1p6/6PP/N3K3 w - - 0 1", -8, -8},   // enemy man counts 1
    {"4k3/pp6/8/8/3B4/8/6PP/4K3 w - - 0 1", 35, 35},    // bishop d4: 13 cells
    {"4k3/pp6/8/8/3B4/8/1P4PP/4K3 w - - 0 1", 25, 25},  // b2 cuts the long diagonal
    {"4k3/pp6/8/8/8/8/6PP/R3K3 w - - 0 1", 4, 8},       // rook a1: 6 up, 3 along
    {"4k3/pp6/8/8/8/8/6PP/3QK3 w - - 0 1", 4, 8},       // queen d1: 17 cells
    {"n3k3/1p6/8/8/8/8/6PP/4K3 w - - 0 1", 8, 8},       // black's knight a8 counts for black
};

TEST(EvalPieces, Mobility) { expect_term(MOBILITY_CASES, &EvalTrace::mobility); }

constexpr TermCase SEVENTH_CASES[] = {
    {"6k1/p2R4/8/8/8/8/8/4K3 w - - 0 1", 20, 40},   // pawn on black's second rank
    {"6k1/3R4/p7/8/8/8/8/4K3 w - - 0 1", 20, 40},   // king shut in on the eighth
    {"8/3R4/p5k1/8/8/8/8/4K3 w - - 0 1", 0, 0},     // neither
    {"6k1/p2Q4/8/8/8/8/8/4K3 w - - 0 1", 10, 20},   // queen
    {"4k3/8/8/8/8/8/P2r4/6K1 b - - 0 1", -20, -40}, // black rook on white's second rank
};

TEST(EvalPieces, SeventhRank) { expect_term(SEVENTH_CASES, &EvalTrace::seventh); }

constexpr TermCase PATTERN_CASES[] = {
    {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 100, 100},        // black bishop a2 shut in by b3
    {"4k3/8/8/8/8/1P6/b1P5/1b2K3 w - - 0 1", 100, 100},    // a2 or b1: counted once
    {"6Bk/5p2/8/8/8/8/8/4K3 w - - 0 1", -100, -100},       // white bishop g8 behind f7
    {"6B1/5p1B/6p1/8/8/8/8/k3K3 w - - 0 1", -100, -100},   // h7 or g8: counted once
    {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", -50, -50},        // white bishop a6 and b5
    {"4k3/8/8/8/8/3P4/3P4/2B1K3 w - - 0 1", -50, 0},       // d2 blocked, c1 bishop shut in
    {"4k3/8/8/8/8/8/7P/6KR w - - 0 1", -50, 0},            // king g1 shuts in the h1 rook
    {"rk6/8/8/8/8/8/8/4K3 w - - 0 1", 50, 0},              // king b8 shuts in the a8 rook
};

TEST(EvalPatterns, Table) { expect_term(PATTERN_CASES, &EvalTrace::patterns); }

TEST(EvalPosition, BothSidesCannotWinIsZeroForAnyWindow) {
    const Board board = eval_board("1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    EXPECT_EQ(eval_position(board, -30000, 30000), 0);
    EXPECT_EQ(eval_position(board, 50, 100), 0);
    EXPECT_EQ(eval_position(board, -100, -50), 0);
    EXPECT_EQ(trace_of(board).exit, EVAL_EXIT_BOTH_CANNOT_WIN);
}

// Start position without black's g8 knight: material 365, piece-square
// -40 / -30, phase 11, so the blend is (335 x 11 + 325 x 245) / 256 = 325.
constexpr const char* KNIGHT_UP = "rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KNIGHT_UP_BLACK = "rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

TEST(EvalPosition, LazyExitReturnsTheBlendFarOutsideTheWindow) {
    const Board white = eval_board(KNIGHT_UP);
    const Board black = eval_board(KNIGHT_UP_BLACK);
    EXPECT_EQ(eval_position(white, -100, 100), 325);
    EXPECT_EQ(eval_position(black, -100, 100), -325);
    EvalTrace t;
    eval_position_traced(white, -100, 100, t);
    EXPECT_EQ(t.exit, EVAL_EXIT_LAZY);
    EXPECT_EQ(t.mobility.opening, 0);
    EXPECT_EQ(t.lazy_value, 325);
    // Within 200 of the window: every term is computed.
    eval_position_traced(white, 200, 400, t);
    EXPECT_EQ(t.exit, EVAL_EXIT_FULL);
    eval_position_traced(white, -30000, 30000, t);
    EXPECT_EQ(t.exit, EVAL_EXIT_FULL);
    EXPECT_NE(t.mobility.opening, 0);
}

TEST(EvalPosition, LazyExitNeedsFifteenMen) {
    EvalTrace t;
    eval_position_traced(eval_board("4k3/ppppppp1/8/8/8/8/PPPPPP2/3QK3 w - - 0 1"), -100, 100, t);
    EXPECT_EQ(t.exit, EVAL_EXIT_FULL);  // 14 men
    eval_position_traced(eval_board("4k3/pppppppp/8/8/8/8/PPPPPP2/3QK3 w - - 0 1"), -100, 100, t);
    EXPECT_EQ(t.exit, EVAL_EXIT_LAZY);  // 15 men
}

TEST(EvalPosition, OppositeBishopsHalveTowardZero) {
    const EvalTrace opposite = trace_of("4k1b1/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1");
    EXPECT_TRUE(opposite.opposite_bishops);
    EXPECT_GT(opposite.blended, 0);
    EXPECT_EQ(opposite.halved, opposite.blended / 2);
    EXPECT_EQ(opposite.result, opposite.halved);
    const EvalTrace flipped = trace_of(colour_flipped(eval_board("4k1b1/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1")));
    EXPECT_EQ(flipped.halved, -opposite.halved);
    const EvalTrace same = trace_of("4kb2/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1");
    EXPECT_FALSE(same.opposite_bishops);
    EXPECT_EQ(same.halved, same.blended);
}

TEST(EvalPosition, SideThatCannotWinIsClippedToZero) {
    // Light bishop, h-pawn, king in the corner: white's advantage is void.
    const EvalTrace wrong = trace_of("6k1/8/8/7P/8/8/8/3BK3 w - - 0 1");
    EXPECT_TRUE(wrong.cannot_win[WHITE]);
    EXPECT_EQ(wrong.result, 0);
    // With the dark bishop white can win; only black's flag is set.
    const EvalTrace right = trace_of("6k1/8/8/7P/8/8/8/2B1K3 w - - 0 1");
    EXPECT_FALSE(right.cannot_win[WHITE]);
    EXPECT_GT(right.result, 0);
    EXPECT_FALSE(right.clipped);
    // Black's dark bishop cannot force the h-pawn through on h1: clipped from below.
    const EvalTrace black = trace_of("3bk3/8/8/8/8/7p/P7/6K1 w - - 0 1");
    EXPECT_TRUE(black.cannot_win[BLACK]);
    EXPECT_LT(black.blended, 0);
    EXPECT_TRUE(black.clipped);
    EXPECT_EQ(black.result, 0);
}

}  // namespace
