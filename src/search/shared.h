// What every search thread of one engine shares: the transposition table,
// the limits, the stop request, the clock, and the listener that carries
// reports out and commands in.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "search/limits.h"
#include "search/records.h"
#include "search/tt.h"

struct SearchWorker;
struct SharedSearch;

// How often the wait for a limited strength's think time looks at its input.
constexpr std::chrono::milliseconds THINK_WAIT_STEP{2};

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
    // A limited strength's move waits here, after the search, until its
    // think time has passed (held while the limits are ignored) or a stop
    // arrives; the peer, which owns the input, reads it meanwhile. Without
    // a peer the thread sleeps the time out.
    virtual void wait_think_time(const SharedSearch& shared);
};

// Whether a limited strength's move may be given now.
bool think_time_over(const SharedSearch& shared);

struct SharedSearch {
    SharedSearch() { tt_init(table); }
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
