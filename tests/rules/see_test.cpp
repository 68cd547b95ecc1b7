#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "rules/fen.h"
#include "rules/movegen.h"
#include "rules/rules_support.h"
#include "rules/see.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

struct SeeCase {
    const char* fen;
    const char* move;
    int value;
};

constexpr SeeCase SEE_CASES[] = {
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},             // undefended knight
    {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1000},            // undefended queen
    {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},           // pawn defended by a pawn
    {"4k3/8/8/3r4/8/1b6/8/3QK3 w - - 0 1", "d1d5", -500},           // rook defended by a bishop
    {"4k3/8/8/3r4/8/1b6/3R4/3QK3 w - - 0 1", "d2d5", 325},          // the queen joins as x-ray
    {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -400},        // doubled rooks on both sides
    {"4k3/8/3p4/2p5/1B6/8/8/4K3 w - - 0 1", "b4c5", -225},          // bishop takes a defended pawn
    {"4k3/8/3p4/2p5/1B6/Q7/8/4K3 w - - 0 1", "b4c5", -125},         // queen behind the bishop
    {"rk6/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 400},              // the king recaptures
    {"rk6/1P6/8/8/8/8/8/R3K3 w - - 0 1", "b7a8q", 1400},            // the king may not recapture
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 900},              // quiet promotion
    {"4k3/8/8/8/8/6n1/4p3/3K4 w - - 0 1", "d1e2", 100 - 10000},     // king into a defended cell
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},             // en passant
    {"3rk3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},              // the rook recaptures
    {"3rk3/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},           // x-ray behind the captured pawn
    {"4k3/8/8/3p4/8/8/1N6/4K3 w - - 0 1", "b2c4", -325},            // quiet move onto an attacked cell
    {"4k3/8/8/3p4/8/8/1N6/4K3 w - - 0 1", "b2a4", 0},               // onto a safe cell
    {"4k3/8/8/3p4/8/8/1N6/4KB2 w - - 0 1", "b2c4", -225},           // the recapture pays part back
    // A pawn recapturing on the last rank promotes and counts as a queen.
    {"2Br1k2/1P6/8/8/8/8/8/4K3 b - - 0 1", "d8c8", -1075},
};

TEST(StaticExchange, Cases) {
    for (const SeeCase& c : SEE_CASES) {
        const Board board = board_of(c.fen);
        const Move move = text_move(c.move, board);
        ASSERT_TRUE(is_pseudo_legal(move, board)) << c.fen << " " << c.move;
        EXPECT_EQ(see_move(move, board), c.value) << c.fen << " " << c.move;
        EXPECT_EQ(see_not_losing(move, board), c.value >= 0) << c.fen << " " << c.move;
    }
}

// The early exits of the sign-only answer never disagree with the full
// exchange: every pseudo-legal move of the perft positions, Chess960 ones
// too, and of every position two plies from them.
TEST(StaticExchange, SignAgreesWithValueOnEveryMove) {
    for (const std::string& fen : perft_and_960_fens()) {
        for_positions_around(fen.c_str(), 2, [&](Board& board) {
            MoveList list;
            gen_pseudo_moves(list, board);
            for (int i = 0; i < list.size; ++i) {
                const Move move = list.moves[i];
                char text[8];
                move_to_text(move, text, sizeof text);
                ASSERT_EQ(see_not_losing(move, board), see_move(move, board) >= 0)
                    << board_to_fen(board, CASTLING_X_FEN) << " " << text;
            }
        });
    }
}

TEST(StaticExchange, AttackerListKeepsCheapestLast) {
    const Board board = board_of("4k3/8/8/3q4/2N1B3/1Q1P4/3R4/3K4 w - - 0 1");
    AttackerList list;
    list.count = 0;
    for (const char* square : {"c4", "d1", "b3", "e4", "d3", "d2"})
        attacker_insert(list, cell_from_text(square), board);
    std::string order;
    for (int i = 0; i < list.count; ++i) order += std::to_string(board.squares[list.cells[i]]) + " ";
    EXPECT_EQ(order, "129 97 65 33 17 5 ");
}

}  // namespace
