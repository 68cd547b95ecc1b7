#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "eval/pst.h"
#include "support/board_check.h"

namespace {

struct RowCase { int kind; bool endgame; int rank; int values[8]; };
constexpr RowCase ROW_CASES[] = {
    {0, false, 4, {-15, -5, 0, 25, 25, 0, -5, -15}},
    {0, false, 2, {-15, -5, 0, 5, 5, 0, -5, -15}},
    {0, false, 3, {-15, -5, 0, 15, 15, 0, -5, -15}},
    {0, true, 4, {0, 0, 0, 0, 0, 0, 0, 0}},
    {2, false, 1, {-50, -40, -30, -25, -25, -30, -40, -50}},
    {2, false, 6, {-5, 5, 15, 20, 20, 15, 5, -5}},
    {2, false, 8, {-135, -25, -15, -10, -10, -15, -25, -135}},
    {2, true, 4, {-15, -5, 5, 10, 10, 5, -5, -15}},
    {4, false, 1, {-18, -18, -16, -14, -14, -16, -18, -18}},
    {4, false, 2, {-8, 0, -2, 0, 0, -2, 0, -8}},
    {4, true, 1, {-18, -12, -9, -6, -6, -9, -12, -18}},
    {6, false, 1, {-6, -3, 0, 3, 3, 0, -3, -6}},
    {6, false, 7, {-6, -3, 0, 3, 3, 0, -3, -6}},
    {6, true, 5, {0, 0, 0, 0, 0, 0, 0, 0}},
    {8, false, 1, {-5, -5, -5, -5, -5, -5, -5, -5}},
    {8, false, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
    {8, true, 4, {-8, 0, 4, 8, 8, 4, 0, -8}},
    {10, false, 1, {25, 30, 20, 10, 10, 20, 30, 25}},
    {10, false, 2, {15, 20, 10, 0, 0, 10, 20, 15}},
    {10, false, 8, {-55, -50, -60, -70, -70, -60, -50, -55}},
    {10, true, 1, {-72, -48, -36, -24, -24, -36, -48, -72}},
    {10, true, 4, {-24, 0, 12, 24, 24, 12, 0, -24}},
};

TEST(Pst, TellingRows) {
    test_tables_init();
    for (const RowCase& c : ROW_CASES)
        for (int f = 0; f < 8; ++f) {
            const PstPair pair = piece_square_table[c.kind][8 * (c.rank - 1) + f];
            EXPECT_EQ(c.endgame ? pair.endgame : pair.opening, c.values[f])
                << "kind " << c.kind << " rank " << c.rank << " file " << f;
        }
}

TEST(Pst, BlackMirrorsWhite) {
    test_tables_init();
    for (int kind = 0; kind < 12; kind += 2)
        for (int s = 0; s < 64; ++s) {
            EXPECT_EQ(piece_square_table[kind + 1][s].opening, -piece_square_table[kind][s ^ 56].opening);
            EXPECT_EQ(piece_square_table[kind + 1][s].endgame, -piece_square_table[kind][s ^ 56].endgame);
        }
    EXPECT_EQ(piece_square_table[3][0].opening, 135);  // black knight on a1
    EXPECT_EQ(piece_square_table[3][0].endgame, 40);
    EXPECT_EQ(piece_square_table[2][0].opening, -50);  // no corner penalty on a1 for white
    EXPECT_EQ(piece_square_table[10][6].opening, 30);  // white king g1
    EXPECT_EQ(piece_square_table[10][6].endgame, -48);
    EXPECT_EQ(piece_square_table[10][28].opening, -30);  // white king e4
    EXPECT_EQ(piece_square_table[10][28].endgame, 24);
}

struct SumCase { const char* fen; int opening; int endgame; };
const SumCase SUM_CASES[] = {
    {START_FEN, 0, 0},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 20, 0},
    {"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", 0, 0},       // pawns cancel
    {"4k3/8/8/8/8/8/8/n3K3 w - - 0 1", 135, 40},  // kings on e1 and e8 cancel
};

TEST(Pst, SetUpSums) {
    for (const SumCase& c : SUM_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(board.pst_opening, c.opening) << c.fen;
        EXPECT_EQ(board.pst_endgame, c.endgame) << c.fen;
    }
}

TEST(Pst, E2E4AddsTwenty) {
    Board board = board_of(START_FEN);
    UndoRecord undo;
    move_make(board, move_from_text("e2e4", board), undo);
    EXPECT_EQ(board.pst_opening, 20);
    EXPECT_EQ(board.pst_endgame, 0);
}

}  // namespace
