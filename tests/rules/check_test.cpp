#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/movegen.h"
#include "rules/rules_support.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

struct QuietCheckCase {
    const char* fen;
    const char* moves;
};

const QuietCheckCase QUIET_CHECK_CASES[] = {
    // Every knight move uncovers the rook; d6 and f6 also check directly, listed once.
    {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4d2 e4f2 e4c3 e4g3 e4c5 e4g5 e4d6 e4f6"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8"},
    {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "f1e2 f1b5 f1f7 f1f8"},
    {"7k/8/8/8/8/8/1P6/B3K3 w - - 0 1", "b2b3 b2b4"},
    {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7"},
    {"4k3/8/8/8/8/8/3P1P2/4K3 w - - 0 1", ""},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8"},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "h1f1 h1h8"},
    // A pawn uncovering along its own file gives nothing, nor does one that is blocked.
    {"4k3/8/8/8/8/8/4P3/4RK2 w - - 0 1", ""},
    {"7k/8/8/8/8/1n6/1P6/B3K3 w - - 0 1", ""},
    // A slider in front of another slider: all its moves.
    {"4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1", "e2d1 e2f1 e2d3 e2c4 e2b5 e2a6 e2f3 e2g4 e2h5"},
    // The king in front of its rook: steps off the line only.
    {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2d1 e2f1 e2d2 e2f2 e2d3 e2f3"},
    // Direct checks in piece_list order (bishop before knight), then pawn pushes.
    {"4k3/8/8/1N6/8/3B4/8/4K3 w - - 0 1", "d3g6 b5d6 b5c7"},
    {"8/8/8/4k3/8/8/3P1P2/4K3 w - - 0 1", "f2f4 d2d4"},
    {"8/8/8/4k3/8/3P4/8/4K3 w - - 0 1", "d3d4"},
    {"4k3/3p4/8/8/2K5/8/8/8 b - - 0 1", "d7d5"},
    // Uncovering moves come before direct checks.
    {"4k3/8/8/8/4N3/8/8/1N2RK2 w - - 0 1", "e4d2 e4f2 e4c3 e4g3 e4c5 e4g5 e4d6 e4f6"},
    {"4k3/8/8/1N6/4N3/8/8/4RK2 w - - 0 1", "e4d2 e4f2 e4c3 e4g3 e4c5 e4g5 e4d6 e4f6 b5d6 b5c7"},
};

TEST(QuietChecks, EmissionOrders) {
    for (const QuietCheckCase& c : QUIET_CHECK_CASES) {
        const Board board = board_of(c.fen);
        MoveList list;
        list.size = 0;
        gen_quiet_checks(list, board);
        EXPECT_EQ(list_text(list), c.moves) << c.fen;
    }
}

TEST(QuietChecks, CastlingIsAddedOnlyWhenTheRookChecks) {
    for (const auto& [fen, expected] : {std::pair{"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
                                        std::pair{"4k3/8/8/8/8/8/8/4K2R w K - 0 1", ""},
                                        std::pair{"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8"}}) {
        Board board = board_of(fen);
        const Board before = board;
        MoveList castles;
        castles.size = 0;
        gen_castles(castles, board);
        ASSERT_EQ(castles.size, 1) << fen;
        MoveList list;
        list.size = 0;
        add_if_check(list, castles.moves[0], board);
        EXPECT_EQ(list_text(list), expected) << fen;
        EXPECT_TRUE(board_equal(board, before)) << fen;
    }
}

struct GivesCheckCase {
    const char* fen;
    const char* move;
    bool check;
};

const GivesCheckCase GIVES_CHECK_CASES[] = {
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", true},   // promotion checking along the rank
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", true},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", false},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", false},
    {"8/1P1k4/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", true},
    {"8/1P1k4/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", false},
    {"8/8/8/k2pP2R/8/8/8/4K3 w - d6 0 1", "e5d6", true},  // en passant opening the rank
    {"8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},  // the capturing pawn checks
    {"8/8/8/3pP3/8/8/8/k3K3 w - d6 0 1", "e5d6", false},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},     // the castled rook checks
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
    {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4c3", true},   // discovered
    {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4d6", true},   // discovered and direct
    {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2d3", true},
    {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2e3", false},   // along the line
    {"4k3/8/8/8/8/8/4P3/4RK2 w - - 0 1", "e2e4", false},
    {"7k/8/8/8/8/2R5/8/B3K3 w - - 0 1", "c3c4", true},
    {"7k/8/8/8/8/2R5/8/B3K3 w - - 0 1", "c3h3", true},
    {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "f1b5", true},
    {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "f1f2", false},
    {"8/3k4/4p3/3P4/8/8/8/4K3 w - - 0 1", "d5e6", true},
    {"8/3k4/4p3/3P4/8/8/8/4K3 w - - 0 1", "d5d6", false},
    {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", false},
    {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1e2", false},
    {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "d1c3", false},
    {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", false},
    {"4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "f5d6", true},
};

TEST(GivesCheck, Cases) {
    for (const GivesCheckCase& c : GIVES_CHECK_CASES) {
        Board board = board_of(c.fen);
        const Board before = board;
        const Move move = text_move(c.move, board);
        ASSERT_TRUE(is_pseudo_legal(move, board)) << c.fen << " " << c.move;
        EXPECT_EQ(move_gives_check(move, board), c.check) << c.fen << " " << c.move;
        EXPECT_TRUE(board_equal(board, before)) << c.fen;
    }
}

// Both answers agree with playing the move, for every pseudo-legal move of
// the perft positions (Chess960 ones too) and of every position one ply from them. The quiet
// checks may include illegal moves (a pinned man uncovering check) but never
// a king stepping next to the other king, which only "checks" by being illegal.
TEST(GivesCheck, AgreesWithPlayingEveryMove) {
    for (const std::string& fen : perft_and_960_fens()) {
        for_positions_around(fen.c_str(), 1, [&](Board& board) {
            const int side = board.side_to_move;
            const Cell enemy_king = board.piece_list[side ^ 1][0];
            MoveList list;
            gen_pseudo_moves(list, board);
            MoveList checks;
            checks.size = 0;
            for (int i = 0; i < list.size; ++i) {
                const Move move = list.moves[i];
                UndoRecord undo;
                move_make(board, move, undo);
                const bool check = is_attacked(board, enemy_king, side);
                move_unmake(board, move, undo);
                char text[8];
                move_to_text(move, text, sizeof text);
                ASSERT_EQ(move_gives_check(move, board), check) << fen << " " << text;
                const bool quiet = (move & 0xC000) == 0 && board.squares[move_to_cell(move)] == 0;
                const bool beside_king = move_from_cell(move) == board.piece_list[side][0] &&
                                         delta_distance[enemy_king - move_to_cell(move)] == 1;
                if (quiet && check && !beside_king) checks.moves[checks.size++] = move;
            }
            MoveList generated;
            generated.size = 0;
            gen_quiet_checks(generated, board);
            int kept = 0;
            for (int i = 0; i < generated.size; ++i) {
                const Move move = generated.moves[i];
                const bool beside_king = move_from_cell(move) == board.piece_list[side][0] &&
                                         delta_distance[enemy_king - move_to_cell(move)] == 1;
                if (!beside_king) generated.moves[kept++] = move;
            }
            generated.size = kept;
            ASSERT_EQ(moves_sorted(generated), moves_sorted(checks))
                << fen << "\n" << list_text(generated) << "\n" << list_text(checks);
        });
    }
}

}  // namespace
