#include <gtest/gtest.h>

#include <string>

#include "board/rays.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

// The cell a walk from the man stops on: the first man along the step, else
// the last playing cell, else (a ray of no cells) the man's own cell.
Cell walked_stop(const Board& board, Cell from, int step) {
    Cell x = from;
    while (cell_on_board(x + step)) {
        x += step;
        if (board.squares[x] != 0) break;
    }
    return x;
}

template <int STEP>
void expect_scan_matches_walk(const Board& board, Cell from, const std::string& fen) {
    EXPECT_EQ(ray_stop<STEP>(board.occupied, CELL_TO_SQUARE64[from]), walked_stop(board, from, STEP))
        << fen << " from cell " << from << " step " << STEP;
}

template <int... STEPS>
void expect_scans_match_walks(const Board& board, Cell from, const std::string& fen) {
    (expect_scan_matches_walk<STEPS>(board, from, fen), ...);
}

// Every man of every perft position, on all eight lines: men in the middle,
// on the edges and in the corners, rays blocked at every distance.
TEST(Rays, ScanStopsWhereTheWalkStops) {
    for (const std::string& fen : perft_and_960_fens()) {
        const Board board = board_of(fen.c_str());
        for (int colour = WHITE; colour <= BLACK; ++colour)
            for (const int* list : {board.piece_list[colour], board.pawn_list[colour]})
                for (const int* p = list; *p; ++p)
                    expect_scans_match_walks<-17, -16, -15, -1, 1, 15, 16, 17>(board, *p, fen);
        if (HasFailure()) return;
    }
}

// The steps between two cells of a line, and the one step a scan that ends
// on the man itself counts.
TEST(Rays, StepsAlongALine) {
    struct StepsCase { Cell from, to; int steps; };
    constexpr StepsCase CASES[] = {
        {A1, H8, 7}, {H8, A1, 7}, {A1, H1, 7}, {H1, A1, 7}, {A1, A8, 7}, {A8, A1, 7}, {H1, A8, 7},
        {A1, B2, 1}, {E1, E2, 1}, {D1, D1, 1},
    };
    for (const StepsCase& c : CASES) EXPECT_EQ(ray_steps(c.from, c.to), c.steps) << c.from << " " << c.to;
}

}  // namespace
