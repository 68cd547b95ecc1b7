/*
 * Turns a centipawn score into win, draw and loss chances along a logistic curve, and tells
 * positions that are drawn whatever the score says. Without a piece count one curve serves every
 * position; with one, the curve of the matching band is used. The draw test reads only the board,
 * not the score.
 */
#include "eval/wdl.h"

#include <algorithm>
#include <cmath>

#include "eval/material.h"
#include "rules/legal.h"

double wdl_win_chance(double centipawns) { return 1.0 / (1.0 + std::exp((WDL_MIDPOINT - centipawns) / WDL_SCALE)); }

WdlPermille wdl_from_centipawns(int centipawns) {
    const int win = static_cast<int>(std::lround(1000.0 * wdl_win_chance(centipawns)));
    const int loss = static_cast<int>(std::lround(1000.0 * wdl_win_chance(-centipawns)));
    // The draw takes what the other two leave, so the sum is 1000: at 0 centipawns both chances
    // are 0.289, which gives 289, 422 and 289.
    return {win, 1000 - win - loss, loss};
}

double wdl_expected_score(int centipawns) {
    return 0.5 * (1.0 + wdl_win_chance(centipawns) - wdl_win_chance(-centipawns));
}

namespace {

double band_win_chance(double centipawns, const WdlBand& band) {
    return 1.0 / (1.0 + std::exp((band.midpoint - centipawns) / band.scale));
}

// Two knights and their king against a bare king: no mate can be forced.
bool two_knights_against_king(const Board& board) {
    if (board.total_count != 4) return false;
    const int* kinds = board.kind_count;
    return (kinds[2] == 2 && kinds[3] == 0) || (kinds[3] == 2 && kinds[2] == 0);
}

}  // namespace

int wdl_pieces(const Board& board) {
    const int* kinds = board.kind_count;
    const int pieces = kinds[2] + kinds[3] + kinds[4] + kinds[5] + 2 * (kinds[6] + kinds[7]) + 4 * (kinds[8] + kinds[9]);
    return std::min(pieces, 24);
}

WdlPermille wdl_from_centipawns(int centipawns, int pieces) {
    const WdlBand* band = &WDL_BANDS[0];
    // The bands ascend, so the last one that starts at or below the count wins: 10 pieces take the
    // band from 8.
    for (const WdlBand& next : WDL_BANDS)
        if (next.pieces <= pieces) band = &next;
    const int win = static_cast<int>(std::lround(1000.0 * band_win_chance(centipawns, *band)));
    const int loss = static_cast<int>(std::lround(1000.0 * band_win_chance(-centipawns, *band)));
    return {win, 1000 - win - loss, loss};
}

bool wdl_known_draw(const Board& board) {
    const int reversible = board.reversible_plies;
    // A mate on the hundredth ply stands, so it is ruled out before the draw is claimed.
    if (reversible >= 100 && !is_mated(board)) return true;
    // Two earlier occurrences within the reversible stretch make the third.
    const int reach = std::min(reversible, board.history_size);
    int seen = 0;
    // The same side is to move only every second ply, and no position can return in fewer than
    // four.
    for (int back = 4; back <= reach; back += 2)
        if (board.key_history[board.history_size - back] == board.key && ++seen == 2) return true;
    if (two_knights_against_king(board)) return true;
    return board.total_count < 5 && recog_draw(board);
}
