#include <gtest/gtest.h>

#include "rules/fen.h"
#include "board/move.h"
#include "eval/eval_support.h"
#include "eval/material.h"

namespace {

struct RecordCase {
    const char* fen;
    int recog, flags, white_flags, black_flags, phase, balance, white_men, black_men, white_material, black_material;
};

constexpr RecordCase RECORD_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 16, 16, 0, 0, 15, 15, 3300, 3300},
    {"4k1n1/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 0, 1, 224, 17, 1, 1, 500, 325},       // rook vs minor: drawish
    {"r3k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 0, 0, 1, 0, 224, -17, 1, 1, 325, 500},
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 1, 235, 740, 2, 0, 650, 0},        // piece bonus and pair
    {"rnbqkbnr/pppppppp/8/8/8/8/8/QQQQK3 w kq - 0 1", 0, 0, 16, 16, 0, -150, 4, 15, 4000, 3300},  // phase floor
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0, 1, 1, 235, 69, 2, 0, 650, 0},         // two knights cannot mate
    {"4k3/4p3/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0, 0, 6, 235, 59, 2, 1, 650, 0},      // ... but may against a pawn
    {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", 14, 3, 1, 1, 235, 0, 1, 1, 325, 325},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 6, 1, 2, 1, 256, 100, 1, 0, 0, 0},
    {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 8, 0, 1, 1, 171, 0, 1, 1, 1000, 1000},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 11, 0, 1, 1, 213, 0, 1, 1, 500, 500},
    {"4kb2/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1", 0, 2, 6, 6, 235, 100, 4, 3, 325, 325},
    {"rb2k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 0, 0, 0, 181, 17, 1, 2, 1000, 825},      // queen vs rook and minor
    {"r3k3/8/8/8/8/8/8/R1B1K3 w - - 0 1", 0, 0, 0, 0, 203, 36, 2, 1, 825, 500},      // rook and minor vs rook
    {"rb2k3/8/8/8/8/8/8/R3K2R w - - 0 1", 0, 0, 0, 0, 181, 17, 2, 2, 1000, 825},     // two rooks vs rook and minor
    {"4k1n1/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 1, 224, 415, 2, 1, 650, 325},    // the pair beats a knight
    {"4kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 1, 224, 41, 2, 1, 650, 325},      // ... not a bishop
    {"3qk3/8/8/8/8/8/8/3QKN2 w - - 0 1", 0, 0, 0, 16, 160, 36, 2, 1, 1325, 1000},    // queen and minor vs queen
    {"rb2k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 0, 0, 203, -36, 1, 2, 500, 825},
    {"4k3/8/8/8/8/8/8/1N2KB2 w - - 0 1", 0, 0, 0, 1, 235, 690, 2, 0, 650, 0},        // knight and bishop can mate
    {"1bbnk3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 0, 0, 0, 181, -25, 1, 3, 1000, 975},
};

TEST(MaterialRecord, WorkedExamples) {
    for (const RecordCase& c : RECORD_CASES) {
        const Board board = eval_board(c.fen);
        const MaterialEval m = material_compute(board);
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(m.recog, c.recog);
        EXPECT_EQ(m.flags, c.flags);
        EXPECT_EQ(m.cflags[WHITE], c.white_flags);
        EXPECT_EQ(m.cflags[BLACK], c.black_flags);
        EXPECT_EQ(m.phase, c.phase);
        EXPECT_EQ(m.opening, c.balance);
        EXPECT_EQ(m.endgame, c.balance);
        EXPECT_EQ(m.men[WHITE], c.white_men);
        EXPECT_EQ(m.men[BLACK], c.black_men);
        EXPECT_EQ(m.piece_material[WHITE], c.white_material);
        EXPECT_EQ(m.piece_material[BLACK], c.black_material);
    }
}

struct KindCase {
    const char* fen;
    int recog;
};

constexpr KindCase KIND_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},     {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 2},
    {"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", 3},   {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 4},
    {"1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", 5},   {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 6},
    {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 7},   {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 8},
    {"4k3/4p3/8/8/8/8/8/3QK3 w - - 0 1", 9},  {"3qk3/8/8/8/8/8/4P3/4K3 w - - 0 1", 10},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 11},  {"4k3/4p3/8/8/8/8/8/R3K3 w - - 0 1", 12},
    {"r3k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 13}, {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", 14},
    {"4k3/4p3/8/8/8/8/8/2B1K3 w - - 0 1", 15}, {"2b1k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 16},
    {"4k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 17}, {"2b1k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 18},
    {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 19}, {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 20},
    {"1n2k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 21}, {"4k3/8/8/8/8/8/4P3/1N2K3 w - - 0 1", 22},
    {"1n2k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 23}, {"r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 24},
    {"r3k3/4p3/8/8/8/8/8/R3K3 w - - 0 1", 25}, {"2b1k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 26},
    {"2b1k3/4p3/8/8/8/8/8/2B1K3 w - - 0 1", 27},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},    // a lone rook or queen has no kind
    {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0},
    {"4k3/8/8/8/8/8/4P3/2N1K3 w - - 0 1", 22}, {"4k3/8/8/8/8/8/4P3/1N2KB2 w - - 0 1", 0},
    {"2b1k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 0}, {"1n2k3/8/8/8/8/8/4P3/1N2K3 w - - 0 1", 0},
    {"3qk3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},   {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", 0},
};

TEST(MaterialRecord, RecogniserKinds) {
    for (const KindCase& c : KIND_CASES) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(material_compute(eval_board(c.fen)).recog, c.recog);
    }
}

TEST(MaterialTable, ProbeStoresTheRecordInItsSlot) {
    const Board board = eval_board("4k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1");
    MaterialTable material_table = MATERIAL_NO_TABLE;
    material_table_allocate(material_table);
    const MaterialEval probed = material_probe(board, material_table);
    const MaterialEval& slot = material_table.slots[static_cast<uint32_t>(board.material_key) & 255];
    EXPECT_EQ(material_table.size, 256);
    EXPECT_EQ(slot.verify, static_cast<uint32_t>(board.material_key >> 32));
    EXPECT_EQ(probed.verify, slot.verify);
    EXPECT_EQ(probed.recog, RECOG_KBPK);
    EXPECT_EQ(material_probe(board, material_table).opening, material_compute(board).opening);
    EXPECT_EQ(material_probe(board, MATERIAL_NO_TABLE).recog, RECOG_KBPK);
    material_table_release(material_table);
    EXPECT_EQ(material_table.slots, nullptr);
}

struct DrawCase {
    const char* fen;
    bool draw;
};

constexpr DrawCase RECOG_DRAW_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
    {"1n2k3/8/8/8/8/8/8/4K3 b - - 0 1", true},
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false},   // two minors and not kind 14
    {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},     // bishops on one colour
    {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", false},   // ... on both colours
    {"8/8/4k3/4P3/8/8/8/4K3 w - - 0 1", true},      // king in front of the pawn
    {"8/8/4k3/4P3/8/8/8/4K3 b - - 0 1", true},
    {"7k/8/7P/8/8/8/8/K7 w - - 0 1", true},         // rook pawn, king in the corner
    {"7k/8/7P/8/8/8/8/K7 b - - 0 1", true},
    {"7k/8/6KP/8/8/8/8/8 w - - 0 1", true},
    {"7k/8/6KP/8/8/8/8/8 b - - 0 1", true},
    {"7k/5K2/7P/8/8/8/8/8 w - - 0 1", true},
    {"7k/5K2/7P/8/8/8/8/8 b - - 0 1", true},
    {"4k3/8/3K4/4P3/8/8/8/8 w - - 0 1", false},     // the king leads the pawn
    {"8/8/3k4/8/3KP3/8/8/8 w - - 0 1", true},       // opposition with the attacker to move
    {"8/8/3k4/8/3KP3/8/8/8 b - - 0 1", false},
    {"1k6/8/8/P7/8/8/8/2B1K3 w - - 0 1", true},     // wrong bishop for the a-pawn
    {"1k6/8/8/P7/8/8/8/3BK3 w - - 0 1", false},
    {"2b1k3/8/8/8/p7/8/8/1K6 w - - 0 1", true},     // black's a-pawn, light bishop
    {"3bk3/8/8/8/p7/8/8/1K6 w - - 0 1", false},
    {"6k1/8/8/7P/8/8/8/3BK3 w - - 0 1", true},      // wrong bishop for the h-pawn
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},      // no recogniser flag
};

TEST(RecogDraw, WorkedExamples) {
    for (const DrawCase& c : RECOG_DRAW_CASES) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(recog_draw(eval_board(c.fen)), c.draw);
    }
}

TEST(RecogDraw, RookPawnInTheCornerWhereverTheKingStands) {
    // Pawn h6, defender h8: drawn for every legal cell of the attacking king.
    for (int square = 0; square < 64; ++square) {
        const Cell king = SQUARE64_TO_CELL[square];
        if (king == H8 - 32 || (cell_file(king) >= cell_file(G8) && cell_rank(king) >= cell_rank(H7))) continue;
        for (int side = WHITE; side <= BLACK; ++side) {
            Board board{};
            board_wipe(board);
            board.squares[H8] = BLACK_KING;
            board.squares[H8 - 32] = WHITE_PAWN;
            board.squares[king] = WHITE_KING;
            board.side_to_move = side;
            board_init_list(board);
            SCOPED_TRACE(testing::Message() << "king " << square << " side " << side);
            EXPECT_TRUE(recog_draw(board));
        }
    }
}

struct KpkCase {
    const char *pawn, *attacker, *defender;
    bool defender_to_move, draw;
};

constexpr KpkCase KPK_CASES[] = {
    {"d7", "c6", "d8", false, true},   // attacker behind and to move: stalemate
    {"d7", "c6", "d8", true, false},
    {"d7", "d6", "d8", false, false},
    {"d7", "d6", "d8", true, true},
    {"d6", "c6", "d8", false, false},  // beside the pawn, attacker to move: wins
    {"d6", "e4", "d8", false, true},
    {"d6", "c6", "d8", true, true},
    {"d5", "a1", "d7", false, true},
    {"d3", "c4", "c6", false, true},   // king ahead of the pawn, opposition held
    {"d3", "c4", "c6", true, false},
    {"d5", "c6", "c8", false, false},
    {"a5", "h1", "b7", false, true},   // rook pawn, defender near the corner
    {"a2", "a1", "c4", false, true},   // attacker shut in on the rook file
    {"a2", "a1", "c3", false, false},  // a pawn on rank 2 counts as rank 3
};

TEST(KpkDraw, Rules) {
    for (const KpkCase& c : KPK_CASES) {
        SCOPED_TRACE(std::string(c.pawn) + " " + c.attacker + " " + c.defender);
        EXPECT_EQ(kpk_draw(cell_from_text(c.pawn), cell_from_text(c.attacker), cell_from_text(c.defender),
                           c.defender_to_move),
                  c.draw);
    }
}

// Pawn on its seventh rank, the defender on the c-file: the pawn queens
// unless the attacking king stands in the corner in front of it. White pawn
// on a7 as found by an exhaustive solution, with its mirror image and the
// colour flips of both; every one is a win, never a rule draw.
TEST(KpkDraw, APawnOnItsSeventhRankQueensPastADefenderOnTheBishopFile) {
    const char* const WINS[] = {
        "2k5/P7/8/8/8/8/8/K7 w - - 0 1",   "2k5/P7/8/8/8/8/K7/8 w - - 0 1",
        "2k5/P7/8/8/8/K7/8/8 w - - 0 1",   "2k5/P7/8/8/K7/8/8/8 w - - 0 1",
        "2k5/P7/8/K7/8/8/8/8 w - - 0 1",   "2k5/P7/K7/8/8/8/8/8 w - - 0 1",
        "2k5/P7/K7/8/8/8/8/8 b - - 0 1",
        "5k2/7P/8/8/8/8/8/7K w - - 0 1",   "5k2/7P/7K/8/8/8/8/8 b - - 0 1",
        "7k/8/8/8/8/8/p7/2K5 b - - 0 1",   "8/8/k7/8/8/8/p7/2K5 b - - 0 1",
        "8/8/8/8/8/k7/p7/2K5 w - - 0 1",   "8/8/8/8/8/7k/7p/5K2 w - - 0 1",
    };
    for (const char* fen : WINS) EXPECT_FALSE(recog_draw(eval_board(fen))) << fen;
    // With the attacker shut in on the corner it stays a draw.
    EXPECT_TRUE(recog_draw(eval_board("K1k5/P7/8/8/8/8/8/8 w - - 0 1")));
    EXPECT_TRUE(recog_draw(eval_board("8/8/8/8/8/8/p7/k1K5 b - - 0 1")));
}

TEST(WrongBishopDraw, Rule) {
    EXPECT_TRUE(wrong_bishop_draw(cell_from_text("a5"), cell_from_text("c1"), cell_from_text("b8")));
    EXPECT_FALSE(wrong_bishop_draw(cell_from_text("a5"), cell_from_text("d1"), cell_from_text("b8")));
    EXPECT_FALSE(wrong_bishop_draw(cell_from_text("a5"), cell_from_text("c1"), cell_from_text("c7")));
    EXPECT_FALSE(wrong_bishop_draw(cell_from_text("b5"), cell_from_text("c1"), cell_from_text("b8")));
}

}  // namespace
