// Everything one search thread works on: its copy of the board, its
// evaluation caches, its killers and history, the root moves with the stop-rule flags, the best line, the
// node and time counters and the abort point. Nothing here is shared; what
// threads share is the SharedSearch the worker points to.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "search/shared.h"
#include "search/ordering.h"
#include "search/pruned_state.h"
#include "search/time_plan.h"
#include "search/values.h"

constexpr int CHECK_PERIOD = 10000;
// A search against the clock checks after this many nodes first, then as
// many as it searched in a millisecond so far: the clock is read about
// every millisecond at any node rate, a slow machine's or a loaded one's.
constexpr int CLOCK_CHECK_FIRST = 1000;


struct BestLine {
    Move move;  // MOVE_NONE until a root move has a result
    int value;  // from the root side's view
    Bound bound;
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
    SoftHardState soft_hard;
};

// A root move's exact value and line, kept when several lines are reported.
struct RootLine {
    Move move;
    int value;
    Move line[LINE_CAPACITY];  // starts with move, 0-terminated
};

struct SearchWorker;
struct UndoRecord;

// A node search and its quiescence, of one rule set and evaluation
// (search/search.h); the arguments are search_node's and qsearch_node's.
struct SearchRoutines {
    int (*node)(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell);
    int (*quiescence)(SearchWorker& worker, int alpha, int beta, int qdepth, int height, Move* line);
    // The evaluation's hooks for the root (search/evaluator.h).
    void (*start)(SearchWorker& worker);
    void (*make)(SearchWorker& worker, Move move, UndoRecord& undo);
    void (*unmake)(SearchWorker& worker, Move move, const UndoRecord& undo);
};

struct SearchWorker {
    SearchWorker() = default;
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;
    // The caches' memory goes with the worker.
    ~SearchWorker() { eval_caches_release(caches); }

    SharedSearch* shared;
    // 0 for the main thread, which alone reports, reads input and keeps the
    // clock; 1.. for the helpers. Set by the worker's owner.
    int helper_index;
    // shared->table, held here so a node reaches it in one step.
    TransTable* table;
    // The searches of the rule set and evaluation the limits chose, for the
    // root to call; below the root each calls itself directly.
    SearchRoutines routines;
    Board board;
    // Keys from this index of board.key_history on lie inside the search
    // tree; a match before it is a game position (see search_draw).
    int tree_history_start;
    // Allocated once by the worker's owner, kept from search to search and
    // released with the worker.
    EvalCaches caches{};
    // The network's accumulators along the current line, in a neural search
    // (search/evaluator.h NeuralEval).
    NnueStack nnue;
    OrderingTables ordering;
    PrunedState pruned;
    RootList root;
    BestLine best;
    // The line of the last completed iteration (MOVE_NONE before one).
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
    // The part of `nodes` already added to shared->searched_nodes.
    int64_t nodes_published;
    // A helper's nodes until it next adds its count to the shared sum.
    int nodes_to_publish;
    int publish_period;
    // A helper leaves once every thread's nodes reach this many (0: never).
    int64_t leave_at_nodes;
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
    // Cleared by search_prepare, set once the first iteration is complete.
    bool abort_allowed;
    // The search must end: set by search_poll; every node then returns at
    // once without storing or recording anything, up to the root.
    bool aborted;
};

// A worker attached to the shared records, with nothing searched yet.
void worker_init(SearchWorker& worker, SharedSearch& shared);
// Clears the records of one search (best line, root flags, counters).
void worker_reset(SearchWorker& worker);
// Adds the worker's nodes since its last call to the shared sum; returns
// the sum, every thread's nodes as far as they are known.
int64_t worker_publish_nodes(SearchWorker& worker);
// Recomputes total_nodes, elapsed, nps and cpu_load from the shared clock
// and the node counts.
void progress_update(SearchWorker& worker);

static_assert(HEIGHT_LIMIT + 2 <= NNUE_STACK_SIZE, "the accumulator stack holds the deepest line");
