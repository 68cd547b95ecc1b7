/*
 * Ends a limited search: after the wait, one candidate line is drawn by weighted chance and copied
 * over the worker's best line. The draw comes in with the limits, so equal candidates and an equal
 * draw give the same choice.
 */
#include "search/strength.h"

#include <algorithm>
#include <cmath>

#include "search/values.h"

int strength_choose(const RootLine* lines, int count, const StrengthLevel& level, double draw) {
    if (count <= 1) return 0;
    double weights[STRENGTH_CANDIDATES];
    double total = 0.0;
    const int shown = std::min(count, STRENGTH_CANDIDATES);
    for (int i = 0; i < shown; ++i) {
        const double loss = static_cast<double>(lines[0].value) - lines[i].value;
        // At temperature 50, a loss of 50 weighs exp(-1), about 0.37, against 1 for the best line;
        // the floor of 1 avoids dividing by zero.
        weights[i] = loss > level.largest_loss ? 0.0 : std::exp(-loss / std::max(level.temperature, 1));
        total += weights[i];
    }
    double point = draw * total;
    for (int i = 0; i < shown; ++i) {
        if (point < weights[i]) return i;
        point -= weights[i];
    }
    // Rounding may carry the point past the last weight; the best line then stands.
    return 0;
}

void strength_finish(SearchWorker& worker) {
    SharedSearch& shared = *worker.shared;
    shared.listener->wait_think_time(shared);
    progress_update(worker);
    if (worker.candidate_count == 0) return;
    const int chosen = strength_choose(worker.candidate_lines, worker.candidate_count, shared.limits.strength,
                                       shared.limits.strength_draw);
    const RootLine& line = worker.candidate_lines[chosen];
    const bool other = line.move != worker.best.move;
    BestLine& best = worker.best;
    best.move = line.move;
    best.value = line.value;
    best.bound = BOUND_EXACT;
    best.depth = worker.candidate_depth;
    std::copy(std::begin(line.line), std::end(line.line), best.line);
    if (other) shared.listener->best_line_found(worker);
}
