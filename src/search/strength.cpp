/*
 * Maps a rating to search caps and a degree of randomness, then picks a move that need not be the
 * best. strength_level blends two neighbouring table rows into one level. strength_finish holds
 * the result back until the wait ends, lets strength_choose draw among the worker's candidate
 * lines and overwrites the worker's best line with the pick.
 */
#include "search/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "search/values.h"

namespace {

// The calibrated ratings and what each searches and risks; a rating between
// two rows takes the node count on a geometric scale and the rest on a
// straight line between them.
struct LevelRow {
    int elo;
    StrengthLevel level;
};

constexpr LevelRow LEVEL_ROWS[] = {
    {1000, {1, 300, 100, 350}},
    {1350, {3, 5000, 40, 170}},
    {1500, {4, 12000, 34, 140}},
    {1700, {5, 40000, 22, 110}},
    {1850, {7, 100000, 15, 75}},
    {1900, {9, 700000, 8, 40}},
};

static_assert(LEVEL_ROWS[0].elo == STRENGTH_ELO_MIN);
static_assert(LEVEL_ROWS[std::size(LEVEL_ROWS) - 1].elo == STRENGTH_ELO_MAX);

int between(int low, int high, double t) { return static_cast<int>(std::lround(low + (high - low) * t)); }

// How often the wait looks at its input.
constexpr auto WAIT_STEP = std::chrono::milliseconds(2);

}  // namespace

// The clamp keeps row + 1 inside the table: 1900 stops at the 1850 row with t = 1. A rating of
// 1600 lies halfway between 1500 and 1700 and gives depth 5, 21909 nodes, temperature 28 and
// largest loss 125.
StrengthLevel strength_level(int elo) {
    elo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    int row = 0;
    while (LEVEL_ROWS[row + 1].elo < elo) ++row;
    const LevelRow& low = LEVEL_ROWS[row];
    const LevelRow& high = LEVEL_ROWS[row + 1];
    const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    StrengthLevel level;
    level.depth = between(low.level.depth, high.level.depth, t);
    level.nodes = std::llround(low.level.nodes * std::pow(static_cast<double>(high.level.nodes) / low.level.nodes, t));
    level.temperature = between(low.level.temperature, high.level.temperature, t);
    level.largest_loss = between(low.level.largest_loss, high.level.largest_loss, t);
    return level;
}

// With temperature 40 and largest loss 170, values 50, 30 and -200 weigh 1, 0.607 and 0; a draw of
// 0.7 gives point 1.125, which passes the first weight and lands on index 1.
int strength_choose(const RootLine* lines, int count, const StrengthLevel& level, double draw) {
    if (count <= 1) return 0;
    double weights[STRENGTH_CANDIDATES];
    double total = 0.0;
    const int shown = std::min(count, STRENGTH_CANDIDATES);
    for (int i = 0; i < shown; ++i) {
        const double loss = static_cast<double>(lines[0].value) - lines[i].value;
        weights[i] = loss > level.largest_loss ? 0.0 : std::exp(-loss / std::max(level.temperature, 1));
        total += weights[i];
    }
    double point = draw * total;
    for (int i = 0; i < shown; ++i) {
        if (point < weights[i]) return i;
        point -= weights[i];
    }
    // Reached when rounding leaves the point past the last weight.
    return 0;
}

void strength_finish(SearchWorker& worker) {
    SharedSearch& shared = *worker.shared;
    for (;;) {
        progress_update(worker);
        if (shared.stop_requested) break;
        // With ignore_limits set, only a stop ends the wait.
        if (!shared.limits.ignore_limits && worker.elapsed >= shared.limits.think_time) break;
        shared.listener->poll_input();
        std::this_thread::sleep_for(WAIT_STEP);
    }
    // Without candidates the worker's best line stands as it is.
    if (worker.candidate_count == 0) return;
    const int chosen = strength_choose(worker.candidate_lines, worker.candidate_count, shared.limits.strength,
                                       shared.limits.strength_draw);
    const RootLine& line = worker.candidate_lines[chosen];
    // Must be compared before best.move is overwritten below.
    const bool other = line.move != worker.best.move;
    BestLine& best = worker.best;
    best.move = line.move;
    best.value = line.value;
    best.bound = BOUND_EXACT;
    best.depth = worker.candidate_depth;
    std::copy(std::begin(line.line), std::end(line.line), best.line);
    if (other) shared.listener->best_line_found(worker);
}
