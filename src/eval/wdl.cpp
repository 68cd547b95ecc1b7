/*
 * Turns centipawns into win, draw and loss chances with one logistic curve, read at the score for
 * a win and at its negation for a loss.
 */
#include "eval/wdl.h"

#include <cmath>

double wdl_win_chance(double centipawns) { return 1.0 / (1.0 + std::exp((WDL_MIDPOINT - centipawns) / WDL_SCALE)); }

WdlPermille wdl_from_centipawns(int centipawns) {
    const int win = static_cast<int>(std::lround(1000.0 * wdl_win_chance(centipawns)));
    const int loss = static_cast<int>(std::lround(1000.0 * wdl_win_chance(-centipawns)));
    // A score of 0 gives 275, 450, 275.
    return {win, 1000 - win - loss, loss};
}

double wdl_expected_score(int centipawns) {
    return 0.5 * (1.0 + wdl_win_chance(centipawns) - wdl_win_chance(-centipawns));
}
