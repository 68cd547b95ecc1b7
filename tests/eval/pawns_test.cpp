#include <gtest/gtest.h>

#include "eval/eval_support.h"
#include "eval/pawns.h"

namespace {

struct PawnCase {
    const char* fen;
    int opening, endgame;
    int white_flags, black_flags;
    int white_passed, black_passed;
    int white_single, black_single;
};

constexpr PawnCase PAWN_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0, 0, 0, 0, 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 1, 1, 0, 0, 0, 0},
    // Four passers; the lone h7 pawn is isolated and open, single on h2 seen from black.
    {"4k3/7p/8/8/8/8/PPP5/4K3 w - - 0 1", 20, 20, 1, 1, 0x07, 0x80, 0, 0x5B},
    // e5 doubled, both isolated, only e5 open and passed.
    {"4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1", -30, -50, 0, 0, 0x10, 0, 0x88, 0},
    // e3 backward behind d4 because of the enemy pawn on d5.
    {"4k3/8/8/3p4/3P4/4P3/8/4K3 w - - 0 1", -4, 12, 0, 0, 0, 0, 0, 0},
    {"4k3/8/8/8/3P4/4P3/8/4K3 w - - 0 1", 6, 6, 0, 0, 0x18, 0, 0, 0},
    {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -38, -58, 1, 0, 0x01, 0, 0x64, 0},
    // d4 a candidate on rank 4, c3 passed, e6 isolated and open.
    {"4k3/8/4p3/8/3P4/2P5/8/4K3 w - - 0 1", 34, 44, 0, 0, 0x04, 0, 0, 0},
    // d5 a candidate on rank 5.
    {"4k3/4p3/8/3P4/2P5/8/8/4K3 w - - 0 1", 50, 70, 0, 1, 0x04, 0, 0, 0},
    // c2 may still double-step level with d4: not backward ...
    {"4k3/8/8/8/3P4/8/2P5/4K3 w - - 0 1", 4, 4, 1, 0, 0x0C, 0, 0, 0},
    // ... unless an enemy pawn guards the way.
    {"4k3/8/8/1p6/3P4/8/2P5/4K3 w - - 0 1", 4, 10, 1, 0, 0x08, 0, 0, 0},
};

TEST(PawnRecord, WorkedExamples) {
    for (const PawnCase& c : PAWN_CASES) {
        SCOPED_TRACE(c.fen);
        const PawnEval p = pawn_compute(eval_board(c.fen));
        EXPECT_EQ(p.opening, c.opening);
        EXPECT_EQ(p.endgame, c.endgame);
        EXPECT_EQ(p.flags[WHITE], c.white_flags);
        EXPECT_EQ(p.flags[BLACK], c.black_flags);
        EXPECT_EQ(p.passed_files[WHITE], c.white_passed);
        EXPECT_EQ(p.passed_files[BLACK], c.black_passed);
        EXPECT_EQ(p.single_file[WHITE], c.white_single);
        EXPECT_EQ(p.single_file[BLACK], c.black_single);
    }
}

TEST(PawnRecord, PasserWeightByOwnRank) {
    const int expected[16] = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};
    for (int row = 0; row < 16; ++row) EXPECT_EQ(passer_weight[row], expected[row]) << row;
}

TEST(PawnTable, ProbeStoresTheRecordInItsSlot) {
    const Board board = eval_board("4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1");
    PawnTable pawn_table = PAWN_NO_TABLE;
    pawn_table_allocate(pawn_table);
    EXPECT_EQ(pawn_table.size, 16384);
    const PawnEval probed = pawn_probe(board, pawn_table);
    const PawnEval& slot = pawn_table.slots[static_cast<uint32_t>(board.pawn_key) & 16383];
    EXPECT_EQ(slot.verify, static_cast<uint32_t>(board.pawn_key >> 32));
    EXPECT_EQ(probed.opening, -30);
    EXPECT_EQ(pawn_probe(board, pawn_table).endgame, -50);
    // Without slots the record is computed alike.
    EXPECT_EQ(pawn_probe(board, PAWN_NO_TABLE).opening, -30);
    pawn_table_release(pawn_table);
    EXPECT_EQ(pawn_table.slots, nullptr);
}

}  // namespace
