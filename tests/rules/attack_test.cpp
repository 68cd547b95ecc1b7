#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "rules/fen.h"
#include "board/move.h"
#include "rules/attack.h"
#include "support/board_check.h"

namespace {

Cell cell(const char* name) { return cell_from_text(name); }

TEST(AttackTables, DeltaEntries) {
    EXPECT_EQ(delta_distance[0], 0);
    EXPECT_EQ(delta_distance[119], 7);
    EXPECT_EQ(delta_distance[-119], 7);
    EXPECT_EQ(delta_distance[8], -1);
    EXPECT_EQ(delta_distance[-33], 2);
    EXPECT_EQ(delta_attack_mask[17], WHITE_PAWN_BIT | DIAGONAL_BIT | KING_BIT);
    EXPECT_EQ(delta_attack_mask[-17], BLACK_PAWN_BIT | DIAGONAL_BIT | KING_BIT);
    EXPECT_EQ(delta_attack_mask[-16], STRAIGHT_BIT | KING_BIT);
    EXPECT_EQ(delta_attack_mask[32], STRAIGHT_BIT);
    EXPECT_EQ(delta_attack_mask[33], KNIGHT_BIT);
    EXPECT_EQ(delta_attack_mask[119], DIAGONAL_BIT);
    EXPECT_EQ(delta_attack_mask[8], 0);
    EXPECT_EQ(delta_attack_step[33], 33);
    EXPECT_EQ(delta_ray_step[33], 0);
    EXPECT_EQ(delta_attack_step[-112], -16);
    EXPECT_EQ(delta_ray_step[-112], -16);
    EXPECT_EQ(delta_ray_step[-105], -15);
    EXPECT_EQ(direction_slider_mask[-15], DIAGONAL_BIT);
    EXPECT_EQ(direction_slider_mask[1], STRAIGHT_BIT);
    EXPECT_EQ(direction_slider_mask[14], 0);
}

// Every table agrees with the geometry of pairs of playing cells.
TEST(AttackTables, AgreeWithGeometry) {
    for (int from = 0x44; from <= 0xBB; ++from) {
        if (!cell_on_board(from)) continue;
        for (int to = 0x44; to <= 0xBB; ++to) {
            if (!cell_on_board(to) || to == from) continue;
            const int dr = cell_rank(to) - cell_rank(from), df = cell_file(to) - cell_file(from);
            const int d = to - from;
            const int adr = std::abs(dr), adf = std::abs(df);
            const bool line = dr == 0 || df == 0 || adr == adf;
            const bool knight = (adr == 1 && adf == 2) || (adr == 2 && adf == 1);
            ASSERT_EQ(delta_distance[d], std::max(adr, adf));
            ASSERT_EQ(delta_ray_step[d] != 0, line) << from << " " << to;
            ASSERT_EQ(delta_attack_step[d] != 0, line || knight);
            if (line) {
                ASSERT_EQ(delta_ray_step[d], 16 * (dr > 0) - 16 * (dr < 0) + (df > 0) - (df < 0));
            }
            ASSERT_EQ((delta_attack_mask[d] & KNIGHT_BIT) != 0, knight);
            ASSERT_EQ((delta_attack_mask[d] & KING_BIT) != 0, std::max(adr, adf) == 1);
        }
    }
}

struct AttackCase { const char* fen; const char* target; int colour; bool attacked; };
constexpr AttackCase ATTACK_CASES[] = {
    {"4r2k/8/8/8/4B3/8/8/4K3 w - - 0 1", "e2", BLACK, false},  // rook blocked by the bishop
    {"4r2k/8/8/8/8/8/8/4K3 w - - 0 1", "e2", BLACK, true},     // open file
    {"4r2k/8/8/8/4B3/3p4/8/4K3 w - - 0 1", "e2", BLACK, true}, // the pawn alone
    {"4r2k/8/8/8/4B3/3p4/8/4K3 w - - 0 1", "d2", BLACK, false},
    {"7k/8/8/8/8/8/8/4K3 w - - 0 1", "d2", WHITE, true},       // the king attacks
    {"7k/8/8/8/8/8/8/4K3 w - - 0 1", "e3", WHITE, false},
    {"7k/8/8/8/8/8/4P3/4K3 w - - 0 1", "f3", WHITE, true},     // white pawn forward
    {"7k/8/8/8/8/8/4P3/4K3 w - - 0 1", "e3", WHITE, false},
    {"7k/8/8/8/8/8/4P3/4K3 w - - 0 1", "d1", WHITE, true},
    {"7k/8/8/8/8/4p3/8/4K3 w - - 0 1", "d2", BLACK, true},     // black pawn forward
    {"7k/8/8/8/8/4p3/8/4K3 w - - 0 1", "d4", BLACK, false},
    {"7k/8/8/8/3N4/8/8/4K3 w - - 0 1", "c2", WHITE, true},     // knight jump over men
    {"7k/8/8/8/3N4/8/8/4K3 w - - 0 1", "c3", WHITE, false},
    {"1k6/8/8/8/8/8/8/Q3K3 w - - 0 1", "h8", WHITE, true},      // queen on the long diagonal
    {"1k6/8/8/8/8/8/1P6/Q3K3 w - - 0 1", "h8", WHITE, false},
    {"1k6/8/8/8/8/8/8/B3K3 w - - 0 1", "a2", WHITE, false},     // a bishop does not move straight
};

TEST(Attack, IsAttacked) {
    for (const AttackCase& c : ATTACK_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(is_attacked(board, cell(c.target), c.colour), c.attacked) << c.fen << " " << c.target;
    }
}

struct CheckCase { const char* fen; int count; const char* cells[2]; int directions[2]; };
const CheckCase CHECK_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, {}, {}},
    {"4k3/8/8/8/8/8/5q2/4K3 w - - 0 1", 1, {"f2"}, {17}},         // adjacent queen
    {"4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", 1, {"d3"}, {0}},          // knight
    {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", 1, {"d2"}, {0}},          // pawn
    {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 1, {"a1"}, {-1}},          // distant rook
    {"4k3/8/8/8/8/8/8/r2NK3 w - - 0 1", 0, {}, {}},               // blocked
    {"4K3/8/8/8/8/8/5P2/4k3 b - - 0 1", 0, {}, {}},               // white pawn behind
    {"4K3/8/8/8/8/8/3P4/4k3 b - - 0 1", 0, {}, {}},
    {"8/8/8/8/4k3/3P4/8/4K3 b - - 0 1", 1, {"d3"}, {0}},          // white pawn check
    {"4r2k/8/8/8/8/5n2/8/4K3 w - - 0 1", 2, {"e8", "f3"}, {16, 0}},  // list order
    {"4k3/8/8/8/8/5b2/3p4/r3K3 w - - 0 1", 2, {"d2", "a1"}, {0, -1}}, // pawn first
};

TEST(Attack, CheckInfoBuild) {
    for (const CheckCase& c : CHECK_CASES) {
        Board board{};
        board_from_fen(board, c.fen);
        CheckInfo info;
        check_info_build(info, board);
        ASSERT_EQ(info.checker_count, c.count) << c.fen;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(info.checker_cells[i], cell(c.cells[i])) << c.fen;
            EXPECT_EQ(info.checker_directions[i], c.directions[i]) << c.fen;
        }
        EXPECT_EQ(info.checker_cells[c.count], 0);
        EXPECT_EQ(info.checker_directions[c.count], 0);
    }
}

// A discovered check by the rook together with the knight's direct one.
TEST(Attack, DoubleCheckAfterDiscovery) {
    const Board after = board_of("4k3/8/3N4/8/8/8/8/4R1K1 b - - 0 1");
    CheckInfo info;
    check_info_build(info, after);
    ASSERT_EQ(info.checker_count, 2);
    EXPECT_EQ(info.checker_cells[0], cell("e1"));  // rook listed before knight
    EXPECT_EQ(info.checker_cells[1], cell("d6"));
    EXPECT_EQ(info.checker_directions[0], -16);
    EXPECT_EQ(info.checker_directions[1], 0);
}

// Three checkers only arise from odd set-ups; the record keeps two and stays
// within its arrays. The third checker, a bishop on a5, is placed by hand.
TEST(Attack, MoreThanTwoCheckersKeepsTwo) {
    Board board = board_of("4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1");
    const Cell a5 = cell("a5");
    board.squares[a5] = BLACK_BISHOP;
    int& count = board.piece_count[BLACK];
    board.list_index[a5] = count;
    board.piece_list[BLACK][count++] = a5;
    board.piece_list[BLACK][count] = 0;
    CheckInfo info;
    check_info_build(info, board);
    EXPECT_EQ(info.checker_count, 2);
    EXPECT_EQ(info.checker_cells[0], cell("e8"));
    EXPECT_EQ(info.checker_cells[1], cell("d3"));
    EXPECT_EQ(info.checker_cells[2], 0);
    EXPECT_EQ(info.checker_directions[2], 0);
}

struct PinCase { const char* fen; const char* square; int colour; bool pinned; };
constexpr PinCase PIN_CASES[] = {
    {"4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4", WHITE, true},    // rook pins the knight
    {"4r2k/8/4P3/8/4N3/8/8/4K3 w - - 0 1", "e4", WHITE, false}, // man behind is white
    {"4r2k/8/8/8/4N3/4B3/8/4K3 w - - 0 1", "e4", WHITE, false}, // two men between
    {"7k/8/8/8/r7/8/2N5/4K3 w - - 0 1", "c2", WHITE, false},    // not on the rook's line
    {"7k/8/8/8/b7/8/2N5/4K3 w - - 0 1", "c2", WHITE, false},    // bishop not on the diagonal
    {"7k/8/8/b7/8/2N5/8/4K3 w - - 0 1", "c3", WHITE, true},     // bishop on the diagonal
    {"7k/8/8/r7/8/2N5/8/4K3 w - - 0 1", "c3", WHITE, false},    // rook behind a man on a diagonal
    {"7k/8/8/q7/8/2N5/8/4K3 w - - 0 1", "c3", WHITE, true},
    {"7k/8/8/8/8/8/8/4KN1r w - - 0 1", "f1", WHITE, true},
    {"7k/8/8/8/4R3/8/8/4K3 w - - 0 1", "e4", WHITE, false},     // nothing behind
    // With the opponent's colour: moving the white knight uncovers a check.
    {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4", BLACK, true},
};

TEST(Attack, IsPinned) {
    for (const PinCase& c : PIN_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(is_pinned(board, cell(c.square), c.colour), c.pinned) << c.fen;
    }
}

}  // namespace
