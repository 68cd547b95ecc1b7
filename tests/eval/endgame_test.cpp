#include <gtest/gtest.h>

#include "board/move.h"
#include "eval/endgame.h"
#include "eval/eval_support.h"

namespace {

struct FlagCase {
    const char* fen;
    bool white_cannot_win, black_cannot_win;
};

constexpr FlagCase FLAG_CASES[] = {
    // Wrong rook-pawn bishop: h8 is dark, the bishop on d1 light.
    {"6k1/8/8/7P/8/8/8/3BK3 w - - 0 1", true, true},
    {"6k1/8/8/7P/8/8/8/2B1K3 w - - 0 1", false, true},
    // Blockade of a one-file pawn group by a king on the bishop's other colour.
    {"8/2k5/8/2P5/2P5/8/8/3BK2n w - - 0 1", true, true},
    {"8/2k5/8/2P5/2P5/8/8/2B1K2n w - - 0 1", false, true},
    {"3bk3/8/8/2p5/2p5/8/2K5/7N w - - 0 1", true, true},
    {"2b1k3/8/8/2p5/2p5/8/2K5/7N w - - 0 1", true, false},
    // Knight and pawn stopped by a king in front.
    {"8/8/4k3/8/4P3/8/8/2N1K2b w - - 0 1", true, true},
    {"4k3/4P3/8/8/8/8/8/2N1K2b w - - 0 1", false, true},
    // K+Q vs K+P, pawn on a7: b = 3 with the pawn side to move, 4 otherwise.
    {"8/PK6/8/8/4k3/8/7q/8 w - - 0 1", true, true},
    {"8/PK6/8/8/4k3/8/7q/8 b - - 0 1", false, false},
    // Pawn on c7 shielded on the queen's diagonal from e5: b = 3 + 1 - 1.
    {"1K6/2P5/8/4q3/6k1/8/8/8 w - - 0 1", true, true},
    {"1K6/2P5/8/4q3/6k1/8/8/8 b - - 0 1", false, false},
    {"1K6/2P5/8/5k2/8/8/8/7q w - - 0 1", true, true},
    {"1K6/2P5/8/4qk2/8/8/8/8 w - - 0 1", false, false},
    // K+R vs K+P: n = 6, less 1 with the pawn side to move, against distance(D, c8).
    {"7r/8/8/2PK4/8/8/8/7k w - - 0 1", true, true},
    {"7r/8/8/2PK4/8/8/8/7k b - - 0 1", true, true},
    {"7r/8/8/2PK4/8/8/6k1/8 w - - 0 1", true, true},
    {"7r/8/8/2PK4/8/8/6k1/8 b - - 0 1", false, false},
    {"7r/8/8/2P1K3/8/8/8/7k b - - 0 1", false, false},  // king two away, rook off the middle file
    {"3r4/8/8/2P1K3/8/8/8/7k b - - 0 1", true, true},
    {"8/8/1K6/1P6/8/8/8/6rk w - - 0 1", true, true},    // king in front: n + 1
    {"8/8/K7/P7/8/8/8/6rk w - - 0 1", false, false},    // ... never on the a-file
    // K+B vs K+P: the bishop covers the pawn's path; only the defending king blocks its walk.
    {"8/8/8/2P5/8/7b/8/K6k w - - 0 1", true, true},
    {"8/8/4k3/2P5/8/7b/8/K7 w - - 0 1", false, true},
    {"8/3K4/8/2P5/8/7b/8/7k w - - 0 1", true, true},
    {"8/2b5/8/2P5/8/8/8/K6k w - - 0 1", true, true},
    // K+N vs K+P: the corner does not count against a rook pawn.
    {"8/4n3/8/2P5/8/8/8/K6k w - - 0 1", true, true},
    {"8/8/8/2P5/8/7n/8/K6k w - - 0 1", false, true},
    {"8/8/1n6/P7/8/8/8/K6k w - - 0 1", false, true},
    {"2n5/8/8/P7/8/8/8/K6k w - - 0 1", true, true},
    // K+N+P vs K: a7 with the defender next to a8.
    {"k7/P7/8/8/8/8/8/4K1N1 w - - 0 1", true, true},
    {"8/P1k5/8/8/8/8/8/4K1N1 w - - 0 1", false, true},
    {"7k/7P/8/8/8/8/8/N3K3 w - - 0 1", true, true},
    // K+R+P vs K+R.
    {"2k5/8/2P5/8/2K5/8/4R3/7r w - - 0 1", true, true},   // defender on c8, rook on the long side
    {"2k5/8/2P5/8/2K5/8/4R3/r7 w - - 0 1", false, false},
    {"8/2k5/8/2P5/2K5/8/4R3/r7 w - - 0 1", true, true},   // defender in front of the pawn
    {"R7/P5k1/8/8/8/8/r7/4K3 w - - 0 1", true, true},     // rook behind, king far
    {"R7/P5k1/1K6/8/8/8/r7/8 w - - 0 1", false, false},
    {"R7/P5k1/8/r7/3K4/8/8/8 w - - 0 1", true, true},
    {"R7/P5k1/2K5/r7/8/8/8/8 w - - 0 1", false, false},
    // K+B+P vs K+B.
    {"8/8/8/2P5/8/7b/3B4/K6k w - - 0 1", true, true},     // opposite colours, h3 covers c8
    {"8/8/8/2P5/8/3B3b/8/K6k w - - 0 1", false, true},    // same colour
};

TEST(DrawFlags, WorkedExamples) {
    for (const FlagCase& c : FLAG_CASES) {
        SCOPED_TRACE(c.fen);
        const Board board = eval_board(c.fen);
        const DrawFlags flags = eval_draw_flags(board, material_compute(board), pawn_compute(board));
        EXPECT_EQ(flags.cannot_win[WHITE], c.white_cannot_win);
        EXPECT_EQ(flags.cannot_win[BLACK], c.black_cannot_win);
        // The colour-flipped position gives the swapped flags.
        const Board flipped = colour_flipped(board);
        const DrawFlags mirrored = eval_draw_flags(flipped, material_compute(flipped), pawn_compute(flipped));
        EXPECT_EQ(mirrored.cannot_win[BLACK], c.white_cannot_win);
        EXPECT_EQ(mirrored.cannot_win[WHITE], c.black_cannot_win);
    }
}

TEST(EndgameNormalise, PawnRunsUpOnTheQueenSide) {
    // Black owns the e7 pawn: mirrored to d7, then flipped to d2.
    const Board board = eval_board("r3k3/4p3/8/8/8/8/8/R3K3 w - - 0 1");
    const EndgameList list = endgame_normalise(board, BLACK);
    const char* expected[] = {"d1", "h1", "d2", "d8", "h8"};
    ASSERT_EQ(list.count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.cells[i], cell_from_text(expected[i])) << i;
    // A white pawn on the queen side keeps every cell as it is.
    const Board white = eval_board("4k3/8/8/8/8/8/1P6/1N2K3 w - - 0 1");
    const EndgameList same = endgame_normalise(white, WHITE);
    ASSERT_EQ(same.count, 4);
    EXPECT_EQ(same.cells[0], cell_from_text("e1"));
    EXPECT_EQ(same.cells[1], cell_from_text("b1"));
    EXPECT_EQ(same.cells[2], cell_from_text("b2"));
    EXPECT_EQ(same.cells[3], cell_from_text("e8"));
}

TEST(HasBishopOnColour, QueensDoNotCount) {
    const Board board = eval_board("4k3/8/8/8/8/8/8/2BQK3 w - - 0 1");
    EXPECT_TRUE(has_bishop_on_colour(board, cell_from_text("a1"), WHITE));   // c1 and a1 dark
    EXPECT_FALSE(has_bishop_on_colour(board, cell_from_text("h1"), WHITE));  // only the queen is light
    EXPECT_FALSE(has_bishop_on_colour(board, cell_from_text("a1"), BLACK));
}

}  // namespace
