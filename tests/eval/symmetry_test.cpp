/*
 * Checks that the evaluation treats both colours alike by scoring a position and its
 * colour-flipped twin and comparing them term by term. The positions come from the perft set and
 * from random games, and each source is run under three weight sets. Both paths end in the same
 * check, which also compares the plain and the traced evaluation over several windows. A failure
 * is reported with the weight set and the position that caused it.
 */
#include <gtest/gtest.h>

#include <random>

#include "board/makemove.h"
#include "eval/eval_support.h"
#include "rules/legal.h"
#include "support/perft_data.h"

namespace {

// Every weight off its default and the piece-square tables scaled, so that
// a term reading a weight of the wrong colour or phase shows.
constexpr EvalWeights ODD_WEIGHTS = [] {
    EvalWeights w = EVAL_WEIGHTS;
    w.cache_salt = 0x5bd1e995u;
    int* fields[] = {&w.pawn_op, &w.knight_eg, &w.bishop_op, &w.rook_eg, &w.queen_op, &w.piece_majority,
                     &w.bishop_pair, &w.pawn_advance, &w.doubled_eg, &w.isolated_open_op, &w.backward_eg,
                     &w.candidate_op_scale, &w.mob_knight_op, &w.mob_bishop_eg, &w.mob_rook_op, &w.mob_queen_eg,
                     &w.seventh_rook_eg, &w.seventh_queen_op, &w.shelter_scale, &w.passer_op_scale, &w.passer_free,
                     &w.passer_own_king, &w.trapped_bishop, &w.blocked_centre, &w.shut_rook};
    int step = 3;
    // Each field gets its own offset, from 3 for pawn_op up to 27 for shut_rook, so two weights
    // read in each other's place do not shift a term equally.
    for (int* field : fields) *field += step++;
    w.pst_pawn_op = 80;
    w.pst_knight_eg = 50;
    w.pst_bishop_op = 71;
    w.pst_rook_eg = 90;
    w.pst_queen_op = 30;
    w.pst_king_eg = 100;
    return w;
}();

struct WeightSet {
    const char* name;
    const EvalWeights* weights;
};

const WeightSet WEIGHT_SETS[] = {
    {"default", &EVAL_WEIGHTS},
    {"tuned", &EVAL_WEIGHTS_TUNED},
    {"odd", &ODD_WEIGHTS},
};

// Unlike trace_of, this passes the caches along, which is how the chosen weights reach the
// evaluation.
EvalTrace trace_with(const Board& board, const EvalCaches& caches) {
    EvalTrace trace;
    eval_position_traced(board, -30000, 30000, trace, caches);
    return trace;
}

// Every term of the flipped position is the negation of the original's and
// the value for the side to move is the same, through every exit.
void expect_symmetric(const Board& board, const char* where, const EvalWeights& weights) {
    SCOPED_TRACE(where);
    // Without tables each record is computed afresh, so none made under one weight set can be
    // reused under another.
    const EvalCaches caches{PAWN_NO_TABLE, MATERIAL_NO_TABLE, &weights};
    const Board flipped = colour_flipped(board);
    const EvalTrace a = trace_with(board, caches);
    const EvalTrace b = trace_with(flipped, caches);
    const ScorePair EvalTrace::*terms[] = {&EvalTrace::material, &EvalTrace::pst, &EvalTrace::pawns,
                                           &EvalTrace::mobility, &EvalTrace::seventh, &EvalTrace::shelter,
                                           &EvalTrace::passers, &EvalTrace::patterns, &EvalTrace::total};
    for (const auto term : terms) {
        EXPECT_EQ((a.*term).opening, -(b.*term).opening);
        EXPECT_EQ((a.*term).endgame, -(b.*term).endgame);
    }
    EXPECT_EQ(a.cannot_win[WHITE], b.cannot_win[BLACK]);
    EXPECT_EQ(a.cannot_win[BLACK], b.cannot_win[WHITE]);
    EXPECT_EQ(a.exit, b.exit);
    EXPECT_EQ(a.result, b.result);
    // Values are from the mover's view and the twin swaps the mover, so both boards take the same
    // window without negation. The narrow windows allow the lazy exit, which the widest one does
    // not reach.
    const int windows[][2] = {{-30000, 30000}, {-50, 50}, {150, 160}, {-160, -150}};
    for (const auto& w : windows) {
        const int value = eval_position(board, w[0], w[1], caches);
        EXPECT_EQ(value, eval_position(flipped, w[0], w[1], caches));
        EvalTrace t;
        EXPECT_EQ(value, eval_position_traced(board, w[0], w[1], t, caches));
        EXPECT_EQ(value, t.result);
    }
}

TEST(EvalSymmetry, PerftPositions) {
    const std::vector<std::string> fens = perft_fens();
    // Guards against a short or empty list, with which the loops below would pass while testing
    // little or nothing.
    ASSERT_GT(fens.size(), 50u);
    for (const WeightSet& set : WEIGHT_SETS) {
        SCOPED_TRACE(set.name);
        for (const std::string& fen : fens) expect_symmetric(eval_board(fen.c_str()), fen.c_str(), *set.weights);
    }
}

// Random games from the start and from every perft position reach
// endings, passers and promotions the fixed set lacks.
void expect_random_playouts_symmetric(const EvalWeights& weights) {
    // The fixed seed makes every run play the same games, so a failure can be repeated.
    std::mt19937 random(20240613);
    std::vector<std::string> starts = perft_fens();
    // The eight copies share one generator that keeps advancing, so they can grow into different
    // games.
    starts.insert(starts.begin(), 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    int positions = 0;
    int recognised = 0;
    for (const std::string& fen : starts) {
        Board board = eval_board(fen.c_str());
        for (int ply = 0; ply < 120; ++ply) {
            MoveList list;
            gen_legal_moves(list, board);
            if (list.size == 0) break;
            // Prefer captures half the time so games thin out into endings.
            Move move = list.moves[random() % list.size];
            if (random() % 2) {
                for (int i = 0; i < list.size; ++i) {
                    // Every try draws a new index, so a move may come up twice. If no try hits an
                    // occupied target, the first pick stands.
                    const Move m = list.moves[(i + random()) % list.size];
                    if (board.squares[SQUARE64_TO_CELL[move_to(m)]] != 0) {
                        move = m;
                        break;
                    }
                }
            }
            UndoRecord undo;
            move_make(board, move, undo);
            // The game stops at 100 reversible plies, before this position is counted or checked.
            if (board.reversible_plies >= 100) break;
            ++positions;
            if (material_compute(board).recog != RECOG_NONE) ++recognised;
            char where[160];
            snprintf(where, sizeof where, "%s, ply %d", fen.c_str(), ply + 1);
            expect_symmetric(board, where, weights);
            // Stops at the first bad position, so that its message is not buried under those of
            // later plies.
            if (testing::Test::HasFailure()) return;
        }
    }
    // These floors make the test fail if the games end too early or seldom reach the recognised
    // endings.
    EXPECT_GT(positions, 300);
    EXPECT_GT(recognised, 20);
}

TEST(EvalSymmetry, RandomPlayouts) {
    for (const WeightSet& set : WEIGHT_SETS) {
        SCOPED_TRACE(set.name);
        expect_random_playouts_symmetric(*set.weights);
        // The return inside the helper leaves only the helper, so the failure is tested again here
        // to skip the remaining weight sets.
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace
