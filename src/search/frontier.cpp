/*
 * Compares a static evaluation, a remaining depth and the window bounds with fixed margins,
 * keeping no state, so that the caller can cut a node or skip a move. Depth is measured in units
 * of ONE_PLY, and the integer division drops any fraction of a ply before a margin is scaled.
 */
#include "search/frontier.h"

bool frontier_node_prunable(NodeKind kind, bool in_check, int alpha, int beta, int pieces) {
    if (kind == NODE_PV || in_check) return false;
    if (alpha < -SCORE_MATE_BOUND || beta > SCORE_MATE_BOUND) return false;
    return pieces >= 2;
}

bool frontier_static_cutoff(int depth, int static_eval, int beta) {
    if (depth > STATIC_CUTOFF_MAX_DEPTH) return false;
    return static_eval - STATIC_CUTOFF_MARGIN_PER_PLY * (depth / ONE_PLY) >= beta;
}

bool frontier_razor(int depth, int static_eval, int alpha) {
    if (depth > RAZOR_MAX_DEPTH) return false;
    return static_eval + RAZOR_MARGIN_BASE + RAZOR_MARGIN_PER_PLY * (depth / ONE_PLY) <= alpha;
}

bool frontier_skip_quiet(int depth, int static_eval, int alpha, int searched) {
    const int plies = depth / ONE_PLY;
    if (depth <= FUTILITY_MAX_DEPTH &&
        static_eval + FUTILITY_MARGIN_BASE + FUTILITY_MARGIN_PER_PLY * plies <= alpha)
        return true;
    // At two plies the quiet moves stop after 3 + 2 * 2 = 7 searched.
    return depth <= LATE_MOVE_MAX_DEPTH && searched >= LATE_MOVE_BASE + plies * plies;
}

bool frontier_skip_capture(int depth, int see_value) {
    if (depth > SEE_PRUNE_MAX_DEPTH) return false;
    return see_value < -SEE_PRUNE_MARGIN_PER_PLY * (depth / ONE_PLY);
}
