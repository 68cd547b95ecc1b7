#include "search/time_plan.h"

#include <algorithm>
#include <iterator>

// Without a move count the clock is shared as if this many moves remained.
constexpr int TIME_RULES_MOVES = 30;
// Kept back from the clock: a tenth of it plus a floor, at most half a
// second, against a busy machine and the connection.
constexpr double TIME_RULES_RESERVE = 0.5;
constexpr double TIME_RULES_RESERVE_FLOOR = 0.05;
// The share of each increment spent on the move it comes with.
constexpr double TIME_RULES_INCREMENT_SHARE = 0.75;
// The hard limit, in soft limits.
constexpr double TIME_RULES_HARD_SCALE = 4.0;

SoftHardLimits soft_hard_limits(double clock, double increment, int moves_to_go, double overhead) {
    const int moves = moves_to_go <= 0 ? TIME_RULES_MOVES : std::min(moves_to_go, TIME_RULES_MOVES);
    const double time = std::max(clock - overhead * moves, 0.0);
    const double reserve = std::min(TIME_RULES_RESERVE, TIME_RULES_RESERVE_FLOOR + time / 10.0);
    const double available = std::max(time - reserve, 0.0);
    const double soft = available / moves + TIME_RULES_INCREMENT_SHARE * std::max(increment, 0.0);
    // The last move before a new clock may spend it all; any other keeps
    // half of it for the moves still to come.
    const double hard = std::min(TIME_RULES_HARD_SCALE * soft, moves == 1 ? available : 0.5 * available);
    return {std::min(soft, hard), hard};
}

double soft_hard_scale(int settled, int value_fall) {
    // A best move that has just changed may change again: look longer; one
    // that has held for several iterations will likely hold.
    static constexpr double SETTLED_SCALE[] = {1.5, 1.2, 1.0, 0.85, 0.75, 0.65};
    constexpr int LAST = static_cast<int>(std::size(SETTLED_SCALE)) - 1;
    const double settled_scale = SETTLED_SCALE[std::clamp(settled, 0, LAST)];
    // Up to 60 % more for a fall of a pawn or more.
    const double fall_scale = 1.0 + 0.006 * std::clamp(value_fall, 0, 100);
    return settled_scale * fall_scale;
}

double soft_hard_iteration_done(SoftHardState& state, Move best_move, int value, const SoftHardLimits& limits) {
    const bool first = state.best_move == MOVE_NONE;
    state.settled = first || best_move != state.best_move ? 0 : state.settled + 1;
    const int fall = first ? 0 : state.previous_value - value;
    state.best_move = best_move;
    state.previous_value = value;
    return std::min(limits.soft * soft_hard_scale(state.settled, fall), limits.hard);
}
