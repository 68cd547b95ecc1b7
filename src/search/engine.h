// What every search thread of the engine shares: the transposition table,
// the limits, the stop request, the clock, and the listener that carries
// reports out and commands in. The protocol layer owns one of these with the
// options and the current position; each thread's own state is a
// SearchWorker.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "search/records.h"
#include "search/tt.h"

struct SearchWorker;

// A playing strength below the engine's own (search/strength.h).
struct StrengthLevel {
    int depth;         // the last iteration
    int64_t nodes;     // the search ends once it has searched this many
    int temperature;   // centipawns: a move this much worse is e times less likely
    int largest_loss;  // centipawns: a move worse than the best by more is never played
};

// What a search may spend. Built by the protocol layer from "go" or by the
// bench; read at every periodic check and after every iteration.
struct SearchLimits {
    bool ignore_limits;  // only a stop request ends the search (infinite, ponder)
    bool depth_capped;
    int depth_cap;       // last iteration, in plies
    bool time_capped;
    double time_budget;  // seconds: the normal target for this move
    double time_ceiling; // seconds: the search stops wherever it is
    bool nodes_capped;
    int64_t node_cap;    // the search stops once it has searched this many
    // The root moves to search ("searchmoves"); empty means every legal move.
    MoveList root_moves;
    // How many of the best root moves get an exact value and a report.
    int multipv = 1;
    // A side in check with a single reply searches it a ply deeper.
    bool single_reply_extension = true;
    // The "Frontier Pruning" option: the rules of search/frontier.h.
    bool frontier_pruning = false;
    // The "Tuned Evaluation" option: EVAL_WEIGHTS_TUNED in place of EVAL_WEIGHTS.
    bool tuned_evaluation = false;
    // A limited strength (UCI_LimitStrength): the depth and node caps hold
    // even under "infinite" and "ponder", the move is chosen among the
    // lines of the last complete iteration with `strength_draw` (uniform in
    // [0, 1)), and it is not given before `think_time` seconds unless a stop
    // asks for it.
    bool strength_limited = false;
    StrengthLevel strength{};
    double strength_draw = 0.0;
    double think_time = 0.0;
};

// How a search talks to whoever started it. Every report comes from the
// main worker, on the main thread; the defaults do nothing, which is a search without a peer
// (the bench).
class SearchListener {
public:
    virtual ~SearchListener() = default;
    // An iteration of the given depth begins.
    virtual void iteration_started(int) {}
    // The root found a new best line (worker.best), at most once a move.
    virtual void best_line_found(const SearchWorker&) {}
    // The root starts on worker.root.current_move; only after the first second.
    virtual void current_move(const SearchWorker&) {}
    // The iteration of the given depth is complete.
    virtual void iteration_finished(const SearchWorker&, int) {}
    // With several principal variations: the iteration is complete and
    // worker.root_lines holds its best lines, best first.
    virtual void root_lines_found(const SearchWorker&) {}
    // The once-a-second statistics.
    virtual void statistics(const SearchWorker&) {}
    // The input hook, called at every periodic check: the peer may read its
    // waiting commands here, and set the stop request or change the limits.
    virtual void poll_input() {}
};

struct SharedSearch {
    SharedSearch() = default;
    SharedSearch(const SharedSearch&) = delete;
    SharedSearch& operator=(const SharedSearch&) = delete;
    // The table's memory goes with the records.
    ~SharedSearch() { tt_release(table); }

    TransTable table{};
    SearchLimits limits{};
    // "stop" arrived, or the main thread has ended the search: every worker
    // leaves at its next periodic check.
    std::atomic<bool> stop_requested = false;
    SearchTimer clock{};
    SearchListener* listener = nullptr;
    // How many helper threads search beside the main one (0: one thread);
    // set by their pool.
    int helper_count = 0;
    // Nodes of every thread of the search as of each one's last report: the
    // main thread adds its own at every progress update, a helper at its
    // periodic check.
    std::atomic<int64_t> searched_nodes = 0;
};
