#include "search/worker.h"

#include <algorithm>

#include "search/threads.h"

void worker_init(SearchWorker& worker, SharedSearch& shared) {
    worker.shared = &shared;
    worker.table = &shared.table;
    worker_reset(worker);
}

void worker_reset(SearchWorker& worker) {
    worker.abort_allowed = false;
    worker.nodes_to_check = CHECK_PERIOD;
    worker.check_period = CHECK_PERIOD;
    worker.last_report_time = 0.0;
    worker.best.move = MOVE_NONE;
    worker.best.value = 0;
    worker.best.bound = 0;
    worker.best.depth = 0;
    worker.best.line[0] = MOVE_NONE;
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
    worker.max_height = 0;
    worker.nodes = 0;
    worker.published_nodes.store(0, std::memory_order_relaxed);
    worker.total_nodes = 0;
    worker.elapsed = 0.0;
    worker.nps = 0.0;
    worker.cpu_load = 0.0;
}

void progress_update(SearchWorker& worker) {
    const SearchTimer& clock = worker.shared->clock;
    double elapsed = timer_real(clock);
    worker.elapsed = elapsed < 0.0 ? 0.0 : elapsed;
    // Under a second the rate comes from the milliseconds (at least one), so
    // that blitz searches report one too.
    const SearchThreads* helpers = worker.shared->helpers;
    worker.total_nodes = worker.nodes + (helpers != nullptr ? helpers->nodes() : 0);
    const double nodes = static_cast<double>(worker.total_nodes);
    worker.nps = worker.elapsed >= 1.0 ? nodes / worker.elapsed
                                       : nodes * 1000.0 / std::max(1.0, worker.elapsed * 1000.0);
    worker.cpu_load = timer_cpu_load(clock);
}

void search_poll(SearchWorker& worker) {
    SharedSearch& shared = *worker.shared;
    if (worker.helper_index != 0) {
        // A helper only counts and listens for the end; its result is
        // optional, so it may leave even its first iteration.
        worker.published_nodes.store(worker.nodes, std::memory_order_relaxed);
        if (shared.stop_requested.load(std::memory_order_relaxed)) std::longjmp(worker.abort_point, 1);
        return;
    }
    progress_update(worker);
    if (worker.last_report_time + 1.0 <= worker.elapsed) {
        worker.last_report_time = worker.elapsed;
        shared.listener->statistics(worker);
    }
    shared.listener->poll_input();

    const SearchLimits& limits = shared.limits;
    RootList& root = worker.root;
    const double elapsed = worker.elapsed;
    if (limits.depth_capped && root.iteration > limits.depth_cap) root.stop_soon = true;
    if (limits.time_capped && elapsed >= limits.time_ceiling) root.stop_soon = true;
    if (limits.nodes_capped && worker.nodes >= limits.node_cap) root.stop_soon = true;
    if (limits.time_capped && elapsed >= limits.time_budget && !root.value_dropped &&
        !root.value_dropped_before && root.current_index == 0)
        root.stop_soon = true;
    // A limited strength's node cap holds even while pondering.
    const bool level_spent = limits.strength_limited && limits.nodes_capped && worker.nodes >= limits.node_cap;
    if (!worker.abort_allowed) return;
    if (shared.stop_requested || (root.stop_soon && !limits.ignore_limits) || level_spent)
        std::longjmp(worker.abort_point, 1);
}
