#include <gtest/gtest.h>

#include "eval/eval.h"
#include "eval/eval_support.h"
#include "support/perft_data.h"

namespace {

const char* const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "8/5k2/3b2p1/1p1P3p/1P3B1P/6K1/8/8 w - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "8/8/4k3/8/3r4/8/2Q5/3K4 w - - 0 1",
};

// The same weights read at run time (the tuner's way) and compiled in (the
// search's way) give the same value in every position and window.
TEST(EvalWeights, RuntimeReadingMatchesCompiledIn) {
    for (const EvalWeights* compiled : {&EVAL_WEIGHTS, &EVAL_WEIGHTS_TUNED}) {
        const EvalWeights copy = *compiled;
        const EvalCaches fixed{PAWN_NO_TABLE, MATERIAL_NO_TABLE, compiled};
        const EvalCaches runtime{PAWN_NO_TABLE, MATERIAL_NO_TABLE, &copy};
        for (const std::string& fen : perft_fens()) {
            const Board board = eval_board(fen.c_str());
            for (const int window : {30000, 50}) {
                EXPECT_EQ(eval_position(board, -window, window, fixed), eval_position(board, -window, window, runtime))
                    << fen << " window " << window << (compiled == &EVAL_WEIGHTS ? " default" : " tuned");
            }
        }
    }
}

// A cache filled under one weight set answers another set with that set's
// own records, whichever set came first.
TEST(EvalWeights, CachesKeepWeightSetsApart) {
    // Other material and pawn-structure records in every position below.
    EvalWeights other = EVAL_WEIGHTS;
    other.cache_salt = 0x1234567ULL;
    other.queen_op = other.queen_eg = 1200;
    other.pawn_advance = 7;
    EvalCaches caches;
    eval_caches_allocate(caches);
    for (const char* fen : FENS) {
        const Board board = eval_board(fen);
        for (const EvalWeights* first : {&EVAL_WEIGHTS, static_cast<const EvalWeights*>(&other)}) {
            const EvalWeights* second = first == &EVAL_WEIGHTS ? &other : &EVAL_WEIGHTS;
            pawn_table_clear(caches.pawns);
            material_table_clear(caches.material);
            caches.weights = first;
            eval_position(board, -30000, 30000, caches);
            caches.weights = second;
            const EvalCaches uncached{PAWN_NO_TABLE, MATERIAL_NO_TABLE, second};
            EXPECT_EQ(eval_position(board, -30000, 30000, caches), eval_position(board, -30000, 30000, uncached))
                << fen;
        }
    }
    eval_caches_release(caches);
}

// Doubling every piece-square table doubles the term the board's sums hold.
TEST(EvalWeights, PieceSquareScalesApplyToEveryPieceType) {
    EvalWeights doubled = EVAL_WEIGHTS;
    for (int EvalWeights::* scale :
         {&EvalWeights::pst_pawn_op, &EvalWeights::pst_pawn_eg, &EvalWeights::pst_knight_op,
          &EvalWeights::pst_knight_eg, &EvalWeights::pst_bishop_op, &EvalWeights::pst_bishop_eg,
          &EvalWeights::pst_rook_op, &EvalWeights::pst_rook_eg, &EvalWeights::pst_queen_op,
          &EvalWeights::pst_queen_eg, &EvalWeights::pst_king_op, &EvalWeights::pst_king_eg})
        doubled.*scale = 2 * PST_SCALE_ONE;
    const EvalCaches caches{PAWN_NO_TABLE, MATERIAL_NO_TABLE, &doubled};
    for (const char* fen : FENS) {
        const Board board = eval_board(fen);
        EvalTrace trace;
        eval_position_traced(board, -30000, 30000, trace, caches);
        EXPECT_EQ(trace.pst.opening, 2 * board.pst_opening) << fen;
        EXPECT_EQ(trace.pst.endgame, 2 * board.pst_endgame) << fen;
    }
}

}  // namespace
