#include <gtest/gtest.h>

#include <string>

#include "board/rays.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

// The cell a walk from the man stops on: the first man along the step, else
// the last playing cell, else (a ray of no cells) the man's own cell; and
// the steps it took.
struct Walk { Cell stop; int steps; };
Walk walk(const Board& board, Cell from, int step) {
    Walk w{from, 0};
    while (cell_on_board(w.stop + step)) {
        w.stop += step;
        ++w.steps;
        if (board.squares[w.stop] != 0) break;
    }
    return w;
}

template <int STEP>
void expect_scan_matches_walk(const Board& board, Cell from, const std::string& fen) {
    const Square64 stop = ray_stop_square<STEP>(board.occupied, CELL_TO_SQUARE64[from]);
    const Walk w = walk(board, from, STEP);
    EXPECT_EQ(SQUARE64_TO_CELL[stop], w.stop) << fen << " from cell " << from << " step " << STEP;
    EXPECT_EQ(ray_reach<STEP>(CELL_TO_SQUARE64[from], stop), w.steps) << fen << " from cell " << from << " step " << STEP;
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

}  // namespace
