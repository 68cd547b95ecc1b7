#include <gtest/gtest.h>

#include "rules/fen.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "rules/rules_support.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

struct EvasionCase {
    const char* fen;
    const char* legal;   // gen_evasions with legal true
    const char* pseudo;  // and with legal false
};

const EvasionCase EVASION_CASES[] = {
    // King steps in king_directions order, then the en-passant capture of the checker.
    {"8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
     "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 e5d6", "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 e5d6"},
    // No castling out of check; e2 is attacked; the knight blocks on e4.
    {"4k3/4r3/8/8/8/8/1P1N4/R3K3 w Q - 0 1", "e1d1 e1f1 e1f2 d2e4", "e1d1 e1f1 e1e2 e1f2 d2e4"},
    // Double check by knight and rook: king steps only, though the bishop could take the knight.
    {"4k3/8/8/8/8/3n4/8/r3KB2 w - - 0 1", "e1d2 e1e2", "e1d1 e1d2 e1e2 e1f2"},
    // Never one step further along the rank away from the checking rook.
    {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1d2 e1e2 e1f2", "e1d1 e1d2 e1e2 e1f2"},
    {"4k3/8/8/8/8/8/8/4K2q w - - 0 1", "e1d2 e1e2 e1f2", "e1f1 e1d2 e1e2 e1f2"},
    // A pinned knight that could block is left out in legal mode only.
    {"k7/4r3/8/b7/8/8/3N4/4K3 w - - 0 1", "e1d1 e1f1 e1f2", "e1d1 e1f1 e1e2 e1f2 d2e4"},
    // Pawn captures of the checker (promoting), then piece captures, then blocks.
    {"R3k3/8/8/8/8/8/7K/r7 b - - 0 1", "e8d7 e8e7 e8f7 a1a8", "e8d7 e8e7 e8f7 e8d8 a1a8"},
    {"2r1k3/1P6/8/8/8/8/8/2K5 w - - 0 1", "c1b1 c1d1 c1b2 c1d2 b7c8q b7c8n b7c8r b7c8b",
     "c1b1 c1d1 c1b2 c1c2 c1d2 b7c8q b7c8n b7c8r b7c8b"},
    // Pieces capture in piece_list order; the pinned bishop only in pseudo-legal mode.
    {"4k3/8/8/R3r3/1bN5/2B5/8/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1f2 a5e5 c4e5 c4e3",
     "e1d1 e1f1 e1d2 e1e2 e1f2 a5e5 c3e5 c4e5 c4e3"},
    // Blocks nearest the king first, on each cell the pawn steps before the pieces.
    {"4k3/8/8/8/K6r/3P4/2P1P1N1/8 w - - 0 1", "a4a3 a4b3 a4a5 a4b5 g2h4 c2c4 d3d4 e2e4 g2f4",
     "a4a3 a4b3 a4b4 a4a5 a4b5 g2h4 c2c4 d3d4 e2e4 g2f4"},
    {"4k3/8/8/q7/8/8/1PP1N3/4K3 w - - 0 1", "e1d1 e1f1 e1f2 c2c3 e2c3 b2b4",
     "e1d1 e1f1 e1d2 e1f2 c2c3 e2c3 b2b4"},
    {"1k6/8/8/8/8/8/3P1N2/r3K3 w - - 0 1", "e1e2 f2d1", "e1d1 e1e2 f2d1"},
};

TEST(Evasions, ListsInBothModes) {
    for (const EvasionCase& c : EVASION_CASES) {
        const Board board = board_of(c.fen);
        CheckInfo check_info;
        check_info_build(check_info, board);
        ASSERT_GT(check_info.checker_count, 0) << c.fen;
        MoveList list;
        list.size = 99;
        EXPECT_FALSE(gen_evasions(list, board, check_info, true, false));
        EXPECT_EQ(list_text(list), c.legal) << c.fen;
        gen_evasions(list, board, check_info, false, false);
        EXPECT_EQ(list_text(list), c.pseudo) << c.fen;
    }
}

// stop_at_first answers whether the list would be empty and appends nothing.
TEST(Evasions, StopAtFirstAnswersExistence) {
    const char* const FENS[] = {
        "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
        "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",                 // mate
        "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",              // back-rank mate
        "R5k1/2b2ppp/8/8/8/8/8/6K1 b - - 0 1",            // the bishop blocks
        "6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1",               // smothered
        "8/8/8/2k5/3Pp3/8/8/7K b - d3 0 1",               // en passant among the answers
    };
    for (const char* fen : FENS) {
        const Board board = board_of(fen);
        CheckInfo check_info;
        check_info_build(check_info, board);
        MoveList all;
        gen_evasions(all, board, check_info, true, false);
        MoveList list;
        list.size = 99;
        EXPECT_EQ(gen_evasions(list, board, check_info, true, true), all.size > 0) << fen;
        EXPECT_EQ(list.size, 0) << fen;
        EXPECT_EQ(is_mated(board), all.size == 0) << fen;
        gen_evasions(all, board, check_info, false, false);
        EXPECT_EQ(gen_evasions(list, board, check_info, false, true), all.size > 0) << fen;
    }
}

struct LegalCase {
    const char* fen;
    const char* move;
    bool legal;
};

const LegalCase LEGAL_CASES[] = {
    // En passant that empties the rank between king and rook.
    {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", false},
    {"8/8/8/K2pP2q/8/8/8/7k w - d6 0 1", "e5d6", false},
    {"8/8/8/K2pP3/8/8/8/7k w - d6 0 1", "e5d6", true},
    {"8/8/8/K2pP2b/8/8/8/7k w - d6 0 1", "e5d6", true},
    {"8/8/8/8/k2Pp2Q/8/8/7K b - d3 0 1", "e4d3", false},
    // A pinned rook moves along the pin line, capturing the pinner too.
    {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", true},
    {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", true},
    {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", false},
    {"6k1/8/8/b7/8/8/3R4/4K3 w - - 0 1", "d2d5", false},
    {"6k1/8/8/b7/8/2B5/8/4K3 w - - 0 1", "c3a5", true},
    {"6k1/8/8/b7/8/2B5/8/4K3 w - - 0 1", "c3d4", false},
    // King steps are tested on the arrival cell, castling on g1 / c1.
    {"4k3/8/8/8/8/8/5r2/4K3 w - - 0 1", "e1f2", true},
    {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", false},
    {"4k3/8/8/2b5/8/8/8/4K2R w K - 0 1", "e1g1", false},
    {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
    {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},
};

TEST(Legality, IsLegalCases) {
    for (const LegalCase& c : LEGAL_CASES) {
        Board board = board_of(c.fen);
        const Board before = board;
        const Move move = text_move(c.move, board);
        ASSERT_TRUE(is_pseudo_legal(move, board)) << c.fen << " " << c.move;
        EXPECT_EQ(is_legal(move, board), c.legal) << c.fen << " " << c.move;
        EXPECT_TRUE(board_equal(board, before)) << c.fen;
    }
}

TEST(Legality, StartPositionKeepsGenerationOrder) {
    Board board = board_of(START_FEN);
    MoveList pseudo;
    gen_pseudo_moves(pseudo, board);
    MoveList legal;
    gen_legal_moves(legal, board);
    EXPECT_EQ(legal.size, 20);
    EXPECT_EQ(list_text(legal), list_text(pseudo));
}

TEST(Legality, LegalListKeepsRelativeOrder) {
    Board board = board_of("4k3/8/8/2b5/8/8/3N4/4K2R w K - 0 1");
    MoveList list;
    gen_legal_moves(list, board);
    EXPECT_EQ(list_text(list),
              "e1d1 e1f1 e1e2 h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 "
              "d2b1 d2f1 d2b3 d2f3 d2c4 d2e4");
}

// The captured pawn alone may stand between the king and a slider only in
// positions set up from FEN text; the capture must still be refused.
TEST(Legality, EnPassantUncoveringTheKingIsNoEvasion) {
    Board board = board_of("8/8/2b5/3pP3/4K3/8/8/7k w - d6 0 1");
    MoveList list;
    gen_legal_moves(list, board);
    EXPECT_EQ(list_text(list), "e4d3 e4e3 e4f3 e4d4 e4f4 e4f5");
    EXPECT_EQ(moves_sorted(list), legal_by_playing(board));
}

// The legal list equals the pseudo-legal moves that survive being played,
// and the legal count their number, over the perft positions, Chess960 ones
// too, and every position two plies from them.
TEST(Legality, AgreesWithPlayingEveryMove) {
    for (const std::string& fen : perft_and_960_fens()) {
        for_positions_around(fen.c_str(), 2, [&](Board& board) {
            MoveList list;
            gen_legal_moves(list, board);
            const std::vector<Move> expected = legal_by_playing(board);
            ASSERT_EQ(moves_sorted(list), expected)
                << fen << "\n" << list_text(list) << "\n" << moves_text(expected);
            ASSERT_EQ(count_legal_moves(board), static_cast<int>(expected.size())) << fen;
        });
    }
}

TEST(Legality, MateAndStalemate) {
    struct Case { const char* fen; bool mated; int colour; bool bare_stalemate; };
    const Case CASES[] = {
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", false, BLACK, true},      // stalemate in the corner
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", true, BLACK, true},      // mate: no open cell either
        {"1k6/8/1K6/8/8/8/8/R1R5 b - - 0 1", false, BLACK, false},  // stalemate off the corner
        {"k7/8/1Q6/8/8/p7/P7/7K b - - 0 1", false, BLACK, false},   // stalemate with a pawn
        {"k7/8/8/8/8/8/8/7K b - - 0 1", false, BLACK, false},
        {"k7/8/1Q6/8/8/8/8/7K w - - 0 1", false, WHITE, false},     // white king h1 can move
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", false, WHITE, false},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, BLACK, true},
        {"7K/5q2/6k1/8/8/8/8/8 w - - 0 1", false, WHITE, true},
    };
    for (const Case& c : CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(is_mated(board), c.mated) << c.fen;
        EXPECT_EQ(bare_king_stalemated(board, c.colour), c.bare_stalemate) << c.fen;
    }
}

}  // namespace
