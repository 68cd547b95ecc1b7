// Everything one search thread works on: its copy of the board, its
// evaluation caches, its killers and history, the root moves with the stop-rule flags, the best line, the
// node and time counters and the abort point. Nothing here is shared; what
// threads share is the SharedSearch the worker points to.
#pragma once

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "board/move.h"
#include "eval/eval.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/pruned_state.h"
#include "search/values.h"

constexpr int CHECK_PERIOD = 10000;

constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int ITERATION_LIMIT = 63;
// A limited strength weighs its best few root moves, each with an exact value.
constexpr int STRENGTH_CANDIDATES = 4;

struct BestLine {
    Move move;  // MOVE_NONE until a root move has a result
    int value;  // from the root side's view
    int bound;
    int depth;  // the iteration that produced it
    Move line[LINE_CAPACITY];  // starts with move, 0-terminated
};

// The root moves in their current order and what the stop rules know of
// the iterations so far.
struct RootList {
    MoveList list;
    int iteration;
    Move current_move;
    int current_index;
    int previous_value;
    bool value_dropped;
    bool value_dropped_before;
    bool best_changed;
    bool easy_move;
    bool stop_soon;
};

// A root move's exact value and line, kept when several lines are reported.
struct RootLine {
    Move move;
    int value;
    Move line[LINE_CAPACITY];  // starts with move, 0-terminated
};

struct SearchWorker {
    SharedSearch* shared;
    // 0 for the main thread, which alone reports, reads input and keeps the
    // clock; 1.. for the helpers. Set by the worker's owner.
    int helper_index;
    // shared->table, held here so a node reaches it in one step.
    TransTable* table;
    Board board;
    // Allocated once by the worker's owner and kept from search to search.
    EvalCaches caches;
    OrderingTables ordering;
    PrunedState pruned;
    RootList root;
    BestLine best;
    // A helper's line of its last completed iteration (MOVE_NONE before one).
    BestLine finished;
    // With several principal variations: the exact results of the current
    // iteration, best first.
    RootLine root_lines[MOVE_LIST_CAPACITY];
    int root_line_count;
    // A limited strength's candidates: the first lines of the last complete
    // iteration, and its depth.
    RootLine candidate_lines[STRENGTH_CANDIDATES];
    int candidate_count;
    int candidate_depth;
    int64_t nodes;
    // A helper's node count as of its last periodic check, for the main
    // thread's sums.
    std::atomic<int64_t> published_nodes;
    int max_height;  // seldepth
    int nodes_to_check;
    int check_period;
    // Snapshot by progress_update: the nodes of every thread of the search,
    // seconds, nodes per second over every thread, processor load 0..1.
    int64_t total_nodes;
    double elapsed;
    double nps;
    double cpu_load;
    double last_report_time;
    // Set by search_start, jumped to by search_poll once the first
    // iteration is complete.
    std::jmp_buf abort_point;
    bool abort_allowed;
};

// The abort jump crosses every search frame without running destructors:
// the worker and every record a node keeps must have none to run.
static_assert(std::is_trivially_destructible_v<SearchWorker>);

// A worker attached to the shared records, with nothing searched yet.
void worker_init(SearchWorker& worker, SharedSearch& shared);
// Clears the records of one search (best line, root flags, counters).
void worker_reset(SearchWorker& worker);
// The check made every check_period nodes: statistics, waiting commands,
// hard limits. Jumps back to the abort point instead of returning when the
// search must end.
void search_poll(SearchWorker& worker);
// Recomputes total_nodes, elapsed, nps and cpu_load from the shared clock
// and the node counts.
void progress_update(SearchWorker& worker);

// Node accounting at the entry of every node below the root.
inline void search_count_node(SearchWorker& worker, int height) {
    ++worker.nodes;
    if (height > worker.max_height) worker.max_height = height;
    if (--worker.nodes_to_check <= 0) {
        worker.nodes_to_check += worker.check_period;
        search_poll(worker);
    }
}
