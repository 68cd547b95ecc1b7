#include "search/stop.h"

#include <algorithm>

#include "search/time_plan.h"

// A helper looks at the stop at every node and adds its nodes to the sum
// every period; once every thread's nodes pass the go's node cap it leaves,
// its result being optional, and the main thread ends the search at its own
// next check.
static void helper_poll(SearchWorker& worker) {
    SharedSearch& shared = *worker.shared;
    if (shared.stop_requested.load(std::memory_order_relaxed)) {
        worker.aborted = true;
        return;
    }
    if (--worker.nodes_to_publish > 0) return;
    worker.nodes_to_publish = worker.publish_period;
    const int64_t searched = worker_publish_nodes(worker);
    if (worker.leave_at_nodes > 0 && searched >= worker.leave_at_nodes) worker.aborted = true;
}

void search_poll(SearchWorker& worker) {
    SharedSearch& shared = *worker.shared;
    // A helper only counts and listens for the end; its result is optional,
    // so it may leave even its first iteration.
    if (worker.helper_index != 0) return helper_poll(worker);
    progress_update(worker);
    const SearchLimits& limits = shared.limits;
    // Node and depth limits keep their fixed period, so their searches stay as they were.
    if (limits.time_capped && !limits.nodes_capped && worker.elapsed > 0.0)
        worker.check_period = static_cast<int>(
            std::clamp(static_cast<double>(worker.nodes) / (1000.0 * worker.elapsed), 1.0, double{CHECK_PERIOD}));
    if (worker.last_report_time + 1.0 <= worker.elapsed) {
        worker.last_report_time = worker.elapsed;
        shared.listener->statistics(worker);
    }
    shared.listener->poll_input();

    const bool must_end = search_stop_rules(worker, worker.root.iteration, false);
    if (worker.abort_allowed) {
        worker.aborted = must_end;
        return;
    }
    // A first iteration can be long in a position full of checks: once a
    // root move has a value, a stop, the ceiling or the node cap of the go
    // ends it with that move rather than running past the clock. A level's
    // own cap waits for the iteration, which its choice needs.
    if (worker.best.move == MOVE_NONE) return;
    const bool hard_limit = (limits.time_capped && worker.elapsed >= limits.time_ceiling) ||
                            (limits.nodes_capped && worker.total_nodes >= limits.node_cap && !limits.strength_limited);
    if (shared.stop_requested || (hard_limit && !limits.ignore_limits)) worker.aborted = true;
}

bool search_stop_rules(SearchWorker& worker, int iteration, bool iteration_done) {
    const SharedSearch& shared = *worker.shared;
    const SearchLimits& limits = shared.limits;
    RootList& root = worker.root;
    const double elapsed = worker.elapsed;
    const double budget = limits.time_budget;
    // A node cap counts every thread's nodes, as the reports do.
    const bool nodes_spent = limits.nodes_capped && worker.total_nodes >= limits.node_cap;
    const bool depth_spent =
        limits.depth_capped && (iteration_done ? iteration >= limits.depth_cap : iteration > limits.depth_cap);
    if (depth_spent || nodes_spent) root.stop_soon = true;
    if (limits.time_capped && limits.soft_hard_plan && iteration_done) {
        // No new iteration past the soft limit, as the root's last
        // iterations stretch or shrink it.
        const SoftHardLimits clock_limits{budget, limits.time_ceiling};
        if (elapsed >= soft_hard_iteration_done(root.soft_hard, worker.best.move, worker.best.value, clock_limits))
            root.stop_soon = true;
    } else if (limits.time_capped && iteration_done) {
        // A new iteration is started only while the budget allows it: not
        // after it, after a fifth of it for an easy move, after three fifths
        // while the best move stays and its value does not fall.
        if (elapsed >= budget && !root.value_dropped_before) root.stop_soon = true;
        if (elapsed >= 0.2 * budget && root.easy_move) root.stop_soon = true;
        if (elapsed >= 0.6 * budget && !root.value_dropped_before && !root.best_changed) root.stop_soon = true;
    } else if (limits.time_capped) {
        // Inside an iteration: the ceiling, or (without the soft and hard plan) the
        // budget while still on the first root move with no fall in value.
        if (elapsed >= limits.time_ceiling) root.stop_soon = true;
        if (elapsed >= budget && !limits.soft_hard_plan && !root.value_dropped && !root.value_dropped_before &&
            root.current_index == 0)
            root.stop_soon = true;
    }
    if (shared.stop_requested) return true;
    if (root.stop_soon && !limits.ignore_limits) return true;
    // A limited strength's caps hold even while pondering; inside an
    // iteration only its node cap does.
    return limits.strength_limited && (nodes_spent || (iteration_done && depth_spent));
}
