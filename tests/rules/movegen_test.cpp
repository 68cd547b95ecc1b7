#include <gtest/gtest.h>

#include <algorithm>

#include "rules/fen.h"
#include "board/makemove.h"
#include "rules/movegen.h"
#include "rules/rules_support.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

using Generator = void (*)(MoveList&, const Board&);

std::string generated(Generator generate, const char* fen) {
    const Board board = board_of(fen);
    MoveList list;
    list.size = 0;
    generate(list, board);
    return list_text(list);
}

void castles(MoveList& list, const Board& board) { gen_castles(list, board); }
void en_passant(MoveList& list, const Board& board) { gen_en_passant(list, board); }

struct OrderCase {
    Generator generate;
    const char* fen;
    const char* moves;
};

const OrderCase ORDER_CASES[] = {
    {gen_pseudo_moves, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"},
    // Captures toward the a-file first, then the step; quiet promotions too.
    {gen_captures, "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
     "b7a8q b7a8n b7a8r b7a8b b7b8q b7b8n b7b8r b7b8b"},
    {gen_captures, "4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1",
     "b2a1q b2a1n b2a1r b2a1b b2c1q b2c1n b2c1r b2c1b b2b1q b2b1n b2b1r b2b1b"},
    {gen_basic_moves, "4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1",
     "e8d7 e8e7 e8f7 e8d8 e8f8 b2a1q b2a1n b2a1r b2a1b b2c1q b2c1n b2c1r b2c1b b2b1q b2b1n b2b1r b2b1b"},
    // The king's rays in king_directions order, then pieces by list groups.
    {gen_basic_moves, "4k3/8/8/8/8/8/8/R2QK2N w - - 0 1",
     "e1f1 e1d2 e1e2 e1f2 d1c1 d1b1 d1c2 d1b3 d1a4 d1d2 d1d3 d1d4 d1d5 d1d6 d1d7 d1d8 d1e2 d1f3 d1g4 "
     "d1h5 a1b1 a1c1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1f2 h1g3"},
    {gen_quiet_moves, "4k3/8/8/8/8/8/8/R2QK2N w - - 0 1",
     "e1f1 e1d2 e1e2 e1f2 d1c1 d1b1 d1c2 d1b3 d1a4 d1d2 d1d3 d1d4 d1d5 d1d6 d1d7 d1d8 d1e2 d1f3 d1g4 "
     "d1h5 a1b1 a1c1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1f2 h1g3"},
    {gen_captures, "3rk3/8/8/b7/8/1n3pp1/8/R2QK2N w - - 0 1", "d1b3 d1d8 d1f3 a1a5 h1g3"},
    {gen_quiet_moves, "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2 e1f2"},
    // Pawn on rank 2: blocked in front gives nothing, blocked two ahead only the step.
    {gen_quiet_moves, "4k3/8/8/8/4n3/2n5/2P1P3/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1f2 e2e3"},
    // The pawn on the h-file side of the stepped pawn captures first.
    {en_passant, "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1", "f5e6 d5e6"},
    {en_passant, "4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1", "f4e3 d4e3"},
    {castles, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1"},
    {castles, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8 e8c8"},
    // f1 attacked by the bishop: no short castling; b1 must be empty, not safe.
    {castles, "4k3/8/b7/8/8/8/8/4K2R w K - 0 1", ""},
    {castles, "r3k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1"},
    {castles, "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1"},
    {castles, "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", ""},
    // g1 attacked only: generated here, refused later by the legality test.
    {castles, "4k3/8/8/2b5/8/8/8/4K2R w K - 0 1", "e1g1"},
};

TEST(MoveGeneration, EmissionOrders) {
    for (const OrderCase& c : ORDER_CASES) EXPECT_EQ(generated(c.generate, c.fen), c.moves) << c.fen;
}

TEST(MoveGeneration, GeneratorsAppendWithoutResetting) {
    const Board board = board_of("4k3/8/8/3PpP2/8/8/8/4K2R w K e6 0 1");
    MoveList list;
    list.size = 0;
    gen_en_passant(list, board);
    gen_castles(list, board);
    gen_en_passant_at(list, board, board.ep_square);
    EXPECT_EQ(list_text(list), "f5e6 d5e6 e1g1 f5e6 d5e6");
}

TEST(MoveGeneration, PseudoLegalMembership) {
    const Board start = board_of(START_FEN);
    EXPECT_TRUE(is_pseudo_legal(text_move("e2e4", start), start));
    EXPECT_TRUE(is_pseudo_legal(text_move("g1f3", start), start));
    EXPECT_FALSE(is_pseudo_legal(text_move("e7e5", start), start));  // the opponent's move
    EXPECT_FALSE(is_pseudo_legal(text_move("e3e4", start), start));  // from an empty cell
    EXPECT_FALSE(is_pseudo_legal(text_move("e2e5", start), start));

    const Board no_right = board_of("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_FALSE(is_pseudo_legal(text_move("e1g1", no_right), no_right));
    const Board right = board_of("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(is_pseudo_legal(text_move("e1g1", right), right));

    // Moving the pinned knight leaves the king in check; still pseudo-legal.
    const Board pinned = board_of("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_TRUE(is_pseudo_legal(text_move("e2c3", pinned), pinned));
    EXPECT_FALSE(is_pseudo_legal(text_move("e2e4", pinned), pinned));
}

// The staged generators together give exactly the moves of the full one:
// captures with promotions plus en passant, and quiet moves plus castling.
TEST(MoveGeneration, StagesPartitionTheFullList) {
    for (const std::string& fen : perft_and_960_fens()) {
        for_positions_around(fen.c_str(), 1, [&](Board& board) {
            MoveList full;
            gen_pseudo_moves(full, board);
            MoveList staged;
            staged.size = 0;
            gen_captures(staged, board);
            const int captures = staged.size;
            if (board.ep_square != 0) gen_en_passant_at(staged, board, board.ep_square);
            gen_quiet_moves(staged, board);
            gen_castles(staged, board);
            ASSERT_EQ(moves_sorted(staged), moves_sorted(full)) << fen;
            for (int i = 0; i < staged.size; ++i) {
                const Move move = staged.moves[i];
                // A castling king's target may hold its own rook.
                const bool capture = !move_is_castle(move) && board.squares[move_to_cell(move)] != 0;
                const bool tactical = i < captures || move_is_en_passant(move);
                ASSERT_EQ(tactical, capture || move_is_promotion(move) || move_is_en_passant(move)) << fen;
            }
            // gen_basic_moves is the full list without its en-passant and castling tail.
            MoveList basic;
            basic.size = 0;
            gen_basic_moves(basic, board);
            ASSERT_LE(basic.size, full.size);
            ASSERT_TRUE(std::equal(basic.moves, basic.moves + basic.size, full.moves)) << fen;
        });
    }
}

}  // namespace
