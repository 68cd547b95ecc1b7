// The records of a running search, the node accounting every node performs
// and the periodic check that watches the clock and the input.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"

constexpr int CHECK_PERIOD = 10000;

struct SearchLimits {
    bool ignore_limits;  // only "stop" ends the search (infinite, ponder)
    bool depth_capped;
    int depth_cap;       // last iteration, in plies
    bool time_capped;
    double time_budget;  // seconds: the normal target for this move
    double time_ceiling; // seconds: the search stops wherever it is
    bool frontier_pruning; // the "Frontier Pruning" option, read at "go"
};

struct SearchState {
    std::jmp_buf abort_point;  // set by search_run, jumped to by search_poll
    bool abort_allowed;        // the first iteration is complete
    bool stop_received;
    int nodes_to_check;
    int check_period;
    double last_report_time;
};

struct RootList {
    MoveList list;
    int iteration;
    Move current_move;
    int current_index;
    int move_count;
    int previous_value;
    bool value_dropped;
    bool value_dropped_before;
    bool best_changed;
    bool easy_move;
    bool stop_soon;
};

struct SearchTimer {
    double real_start;
    double cpu_start;
    double real_total;
    double cpu_total;
    bool running;
};

struct SearchProgress {
    Board board;  // the copy the search works on
    SearchTimer timer;
    int max_height;
    int64_t nodes;
    double elapsed;
    double nps;
    double cpu_load;
};

extern SearchLimits search_limits;
extern SearchState search_state;
extern RootList root_list;
extern SearchProgress search_progress;

// Clears every record of a search (limits, flags, counters, best line).
void search_reset();
// The check made every check_period nodes: statistics, waiting commands,
// hard limits. Jumps back to the abort point instead of returning when the
// search must end.
void search_poll();
// Hands every waiting command line to the command loop, until a "stop".
void input_drain();
// Recomputes elapsed, nps and cpu_load from the timer and the node count.
void progress_update();
// The once-a-second statistics lines.
void report_periodic();

void timer_reset(SearchTimer& timer);
void timer_start(SearchTimer& timer);
// Seconds of wall clock since timer_start.
double timer_real(const SearchTimer& timer);
// Seconds of processor time since timer_start.
double timer_cpu(const SearchTimer& timer);
// Processor time over wall time, in 0..1.
double timer_cpu_load(const SearchTimer& timer);

// Node accounting at the entry of every node below the root.
inline void search_count_node(int height) {
    ++search_progress.nodes;
    if (height > search_progress.max_height) search_progress.max_height = height;
    if (--search_state.nodes_to_check <= 0) {
        search_state.nodes_to_check += search_state.check_period;
        search_poll();
    }
}
