// The win/draw/loss model by the pieces on the board, and the positions it
// knows to be drawn whatever is played.
#include <gtest/gtest.h>

#include "eval/wdl.h"
#include "rules/position.h"
#include "support/board_check.h"

namespace {

struct BandCase { int centipawns; int pieces; WdlPermille wdl; };
constexpr BandCase BAND_CASES[] = {
    {0, 0, {113, 774, 113}},     // a level pawn ending is mostly drawn
    {0, 12, {314, 372, 314}},
    {0, 24, {366, 268, 366}},    // a level middlegame far less
    {100, 24, {546, 236, 218}},
    {-150, 10, {69, 344, 587}},
    {300, 4, {809, 183, 8}},
    {50, 19, {407, 353, 240}},
};

TEST(Wdl, ChancesByPiecesLeft) {
    for (const BandCase& c : BAND_CASES) {
        const WdlPermille wdl = wdl_from_centipawns(c.centipawns, c.pieces);
        EXPECT_EQ(wdl.win, c.wdl.win) << c.centipawns << " cp, " << c.pieces << " pieces";
        EXPECT_EQ(wdl.draw, c.wdl.draw) << c.centipawns << " cp, " << c.pieces << " pieces";
        EXPECT_EQ(wdl.loss, c.wdl.loss) << c.centipawns << " cp, " << c.pieces << " pieces";
    }
}

struct PiecesCase { const char* fen; int pieces; };
constexpr PiecesCase PIECES_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 24},
    {"4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", 0},
    {"3qk3/8/8/8/8/8/8/QQQQK3 w - - 0 1", 20},
    {"1q2k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1", 24},  // held at the start position's
    {"r3k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", 4},
};

TEST(Wdl, PiecesOfABoard) {
    for (const PiecesCase& c : PIECES_CASES) EXPECT_EQ(wdl_pieces(board_of(c.fen)), c.pieces) << c.fen;
}

#define START "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
struct DrawCase { const char* fen; const char* moves; bool drawn; };
const DrawCase DRAW_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", true},                          // K v K
    {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "", true},                         // KN v K
    {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", "", true},                        // KB v K
    {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", "", true},                        // KNN v K
    {"3nkn2/8/8/8/8/8/8/4K3 b - - 0 1", "", true},                        // K v KNN
    {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", "", true},                       // bishops on one colour
    {"4k3/8/8/8/8/8/r7/4K2R w - - 100 80", "", true},                     // fifty moves
    {START, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", true},            // the third time
    {START, "g1f3 g8f6 f3g1 f6g8", false},                                // the second time only
    {"4k3/8/8/8/8/8/r7/4K2R w - - 99 80", "", false},
    {"4kb2/8/8/8/8/8/8/3BK3 w - - 0 1", "", false},                       // bishops on both colours
    {"4k3/8/8/8/8/8/8/2BNK3 w - - 0 1", "", false},                       // KBN v K is won
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "", false},                       // KP v K can be won
    {"R3k3/8/4K3/8/8/8/8/8 b - - 100 80", "", false},                     // mated, not drawn
};

#undef START

TEST(Wdl, KnownDraws) {
    for (const DrawCase& c : DRAW_CASES) {
        Board board = board_of(c.fen);
        board_play_moves(board, c.moves);
        EXPECT_EQ(wdl_known_draw(board), c.drawn) << c.fen << " moves " << c.moves;
    }
}

}  // namespace
