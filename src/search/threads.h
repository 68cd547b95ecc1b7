// The helper threads of a parallel search: each runs the iterations on its
// own worker over the main thread's root, sharing only the table and the
// stop request. They start once and wait between searches; the main thread
// keeps every other duty (input, clock, reports, the end of the search).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/shared.h"
#include "search/worker.h"

class SearchThreads {
public:
    SearchThreads() = default;
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;
    ~SearchThreads();

    // Keeps `count` helpers waiting on `shared` (0 for a one-thread search).
    // Only between searches; threads start or end only when the count changes.
    // Returns the helpers waiting: fewer than `count` when the system has
    // no memory or threads left for the others.
    int resize(SharedSearch& shared, int count);
    int size() const { return static_cast<int>(threads_.size()); }
    // The whole search of the position under the limits on `main` and the
    // helpers, which stop when the main thread ends it; the deepest line a
    // helper completed may stand as the result (search_finish).
    void search(SharedSearch& shared, SearchWorker& main, const Board& position, const SearchLimits& limits);
    // Every helper starts on the position. The table's generation and the
    // cleared stop request must already be in place.
    void start(const Board& position);
    // Sets the stop request and returns once every helper is waiting again.
    void stop_and_wait();
    // Stops any search and ends every thread.
    void shutdown();
    // The best line of the deepest iteration a helper completed, or null.
    const BestLine* deepest_finished() const;

private:
    // A helper's life: wait for a search newer than `seen`, search it, report idle.
    void run(int index, uint64_t seen);

    SharedSearch* shared_ = nullptr;
    std::vector<std::unique_ptr<SearchWorker>> workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Board position_{};
    uint64_t search_id_ = 0;
    int running_ = 0;
    bool quitting_ = false;
};
