// Everything one search thread works on: its copy of the board, its killers
// and history, the root moves with the stop-rule flags, the best line, the
// node and time counters and the abort point. Nothing here is shared; what
// threads share is the SharedSearch the worker points to.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "board/move.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/values.h"

constexpr int CHECK_PERIOD = 10000;

constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int ITERATION_LIMIT = 63;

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

struct SearchWorker {
    SharedSearch* shared;
    // shared->table, held here so a node reaches it in one step.
    TransTable* table;
    Board board;
    OrderingTables ordering;
    RootList root;
    BestLine best;
    int64_t nodes;
    int max_height;  // seldepth
    int nodes_to_check;
    int check_period;
    // Snapshot of the clock by progress_update: seconds, nodes per second,
    // processor load 0..1.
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
// Recomputes elapsed, nps and cpu_load from the shared clock and the node count.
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
