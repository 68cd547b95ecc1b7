#include <gtest/gtest.h>

#include "eval/eval_support.h"
#include "eval/king_passers.h"

namespace {

struct ShelterCase {
    const char* fen;
    int shelter;  // opening term, white minus black
};

constexpr ShelterCase SHELTER_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},  // 8 each side
    // No pawns on d, e, f: S = 144, scaled by 1825 / 16 to 164, penalty 123.
    {"1rbqk3/8/8/8/8/8/PPP3PP/4K3 w - - 0 1", -123},
    // The short castling right offers g1: S(g) = 36, scaled 41; (164 + 41) / 2 x 3/4.
    {"1rbqk3/8/8/8/8/8/PPP3PP/4K2R w K - 0 1", -76},
    {"1rbqk3/8/8/8/8/7P/6P1/6K1 w - - 0 1", 0},    // g2 and h3: exempt
    {"1rbqk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 0},    // f2, g2, h2: exempt
    {"1rbqk3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", 0},  // f2, g3, h2: exempt
    {"1rbqk3/8/8/8/8/8/5PP1/6K1 w - - 0 1", -30},  // no h-pawn: S = 36, scaled 41
    {"1rbqk3/8/8/8/6P1/8/5P1P/6K1 w - - 0 1", -33}, // g4: P = 20, S = 40, scaled 45
    {"1rbqk3/8/8/8/8/8/6P1/7K w - - 0 1", -61},    // h-file king has one neighbour: S = 72
    {"r2qk3/8/8/8/8/8/PPP3PP/4K3 w - - 0 1", -108}, // 1500 of enemy material: unscaled
    {"3qk3/8/8/8/8/8/PPP3PP/4K3 w - - 0 1", 0},    // a lone queen is no danger
    {"1rb1k3/8/8/8/8/8/PPP3PP/4K3 w - - 0 1", 0},  // nor pieces without a queen
    {"1rbqk3/8/8/8/8/4K3/3PPP2/8 w - - 0 1", -123}, // pawns behind the king do not shelter
    {"4k3/8/8/8/8/8/8/1RBQK3 b - - 0 1", 123},      // black's king in the open
    {"6k1/5p1p/6p1/8/8/8/8/1RBQK3 w - - 0 1", 0},   // f7, g6, h7: exempt
};

TEST(KingShelter, WorkedExamples) {
    for (const ShelterCase& c : SHELTER_CASES) {
        SCOPED_TRACE(c.fen);
        const Board board = eval_board(c.fen);
        int opening = 0;
        eval_king_shelter(board, material_compute(board), opening, DefaultWeights{});
        EXPECT_EQ(opening, c.shelter);
        const EvalTrace t = trace_of(board);
        ASSERT_EQ(t.exit, EVAL_EXIT_FULL);
        EXPECT_EQ(t.shelter.opening, c.shelter);
    }
}

struct PasserCase {
    const char* fen;
    int opening, endgame;
};

constexpr PasserCase PASSER_CASES[] = {
    // b7 free to advance: 20 + (180 - 5 + 60).
    {"4k3/1PK5/8/8/8/8/8/7n w - - 0 1", 70, 255},
    // Race won with white to move (3 < 4): 20 + (965 x 77 + 128) / 256.
    {"4k3/8/8/P7/8/8/8/7K w - - 0 1", 28, 310},
    // Lost with black to move (4 < 4 fails): only free, 20 + (225 x 77 + 128) / 256.
    {"4k3/8/8/P7/8/8/8/7K b - - 0 1", 28, 88},
    // A rook is a piece: no race; it watches a6, so not free either.
    {"4k3/8/7r/P7/8/8/8/7K w - - 0 1", 28, 70},
    {"4k3/8/8/P7/8/7r/8/7K w - - 0 1", 28, 88},
    // King escort: b7 beside c8 and c6.
    {"8/1K2k3/2P5/8/8/8/8/8 w - - 0 1", 46, 594},
    {"8/1K1k4/P7/8/8/8/8/8 b - - 0 1", 46, 607},
    // The king on the rook file in front of its pawn neither escorts nor lets it run.
    {"8/K1k5/P7/8/8/8/8/8 w - - 0 1", 46, 116},
};

TEST(PassedPawns, WorkedExamples) {
    for (const PasserCase& c : PASSER_CASES) {
        SCOPED_TRACE(c.fen);
        const Board board = eval_board(c.fen);
        int opening = 0;
        int endgame = 0;
        eval_passers(board, pawn_compute(board), opening, endgame, DefaultWeights{});
        EXPECT_EQ(opening, c.opening);
        EXPECT_EQ(endgame, c.endgame);
        const EvalTrace t = trace_of(board);
        ASSERT_EQ(t.exit, EVAL_EXIT_FULL);
        EXPECT_EQ(t.passers.opening, c.opening);
        EXPECT_EQ(t.passers.endgame, c.endgame);
    }
}

TEST(PassedPawns, OpeningPartByRank) {
    // One white passer on the a-file, rank 2 to 7: 10, 10, 16, 28, 46, 70.
    const char* fens[] = {
        "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "4k3/8/8/8/8/P7/8/4K3 w - - 0 1", "4k3/8/8/8/P7/8/8/4K3 w - - 0 1",
        "4k3/8/8/P7/8/8/8/4K3 w - - 0 1", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
    };
    const int expected[] = {10, 10, 16, 28, 46, 70};
    for (int i = 0; i < 6; ++i) {
        const Board board = eval_board(fens[i]);
        int opening = 0;
        int endgame = 0;
        eval_passers(board, pawn_compute(board), opening, endgame, DefaultWeights{});
        EXPECT_EQ(opening, expected[i]) << fens[i];
    }
}

}  // namespace
