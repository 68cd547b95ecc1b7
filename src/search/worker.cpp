/*
 * Prepares a search thread's records and feeds its node count into the sum the threads share.
 * Initialisation ties the worker to the shared records and ends in a reset, which leaves those
 * ties alone. Progress figures publish the worker's new nodes first, then take the rate from the
 * shared sum.
 */
#include "search/worker.h"

#include <algorithm>

void worker_init(SearchWorker& worker, SharedSearch& shared) {
    worker.shared = &shared;
    worker.tree_history_start = 0;
    worker.table = &shared.table;
    worker.caches.weights = shared.limits.tuned_evaluation ? &EVAL_WEIGHTS_TUNED : &EVAL_WEIGHTS;
    worker_reset(worker);
}

void worker_reset(SearchWorker& worker) {
    worker.abort_allowed = false;
    worker.aborted = false;
    worker.nodes_to_check = CHECK_PERIOD;
    worker.check_period = CHECK_PERIOD;
    worker.last_report_time = 0.0;
    worker.best.move = MOVE_NONE;
    worker.best.value = 0;
    worker.best.bound = BOUND_NONE;
    worker.best.depth = 0;
    worker.best.line[0] = MOVE_NONE;
    // Copied only after best has been emptied, so both records start without a move.
    worker.finished = worker.best;
    worker.root_line_count = 0;
    worker.candidate_count = 0;
    worker.candidate_depth = 0;
    RootList& root = worker.root;
    root.iteration = 0;
    root.current_move = MOVE_NONE;
    root.current_index = 0;
    root.previous_value = 0;
    root.value_dropped = false;
    root.value_dropped_before = false;
    root.best_changed = false;
    root.easy_move = false;
    root.stop_soon = false;
    root.soft_hard = SoftHardState{MOVE_NONE, 0, 0};
    worker.max_height = 0;
    worker.nodes = 0;
    // Zeroed together with nodes; a stale count here would make the next published difference
    // negative.
    worker.nodes_published = 0;
    worker.nodes_to_publish = CHECK_PERIOD;
    worker.publish_period = CHECK_PERIOD;
    worker.leave_at_nodes = 0;
    worker.total_nodes = 0;
    worker.elapsed = 0.0;
    worker.nps = 0.0;
    worker.cpu_load = 0.0;
}

int64_t worker_publish_nodes(SearchWorker& worker) {
    const int64_t fresh = worker.nodes - worker.nodes_published;
    worker.nodes_published = worker.nodes;
    // fetch_add returns the sum before the addition, so fresh is added once more: 40000 shared and
    // 2500 fresh give 42500.
    return worker.shared->searched_nodes.fetch_add(fresh, std::memory_order_relaxed) + fresh;
}

void progress_update(SearchWorker& worker) {
    const SearchTimer& clock = worker.shared->clock;
    double elapsed = timer_real(clock);
    worker.elapsed = elapsed < 0.0 ? 0.0 : elapsed;
    // Under a second the rate comes from the milliseconds (at least one), so
    // that blitz searches report one too.
    worker.total_nodes = worker_publish_nodes(worker);
    const double nodes = static_cast<double>(worker.total_nodes);
    // 50000 nodes in 0.25 s give 50000 * 1000 / 250 = 200000 per second.
    worker.nps = worker.elapsed >= 1.0 ? nodes / worker.elapsed
                                       : nodes * 1000.0 / std::max(1.0, worker.elapsed * 1000.0);
    worker.cpu_load = timer_cpu_load(clock);
}
