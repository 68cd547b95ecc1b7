/*
 * Runs helper threads beside the main search and parks them on a condition variable in between. A
 * search prepares the shared state, wakes the helpers, iterates on the calling thread, then stops
 * them and waits before it reads their finished lines. Position, search number and running count
 * are handed over under the mutex.
 */
#include "search/threads.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "search/root.h"

SearchThreads::~SearchThreads() { shutdown(); }

int SearchThreads::resize(SharedSearch& shared, int count) {
    if (count == size() && shared_ == &shared) return count;
    // The old threads are joined before the worker list can grow, because run reads that list
    // without the lock.
    shutdown();
    shared_ = &shared;
    // Workers are kept when the count falls: their caches are allocated once.
    try {
        while (static_cast<int>(workers_.size()) < count) {
            auto worker = std::make_unique<SearchWorker>();
            if (!eval_caches_try_allocate(worker->caches)) break;
            workers_.push_back(std::move(worker));
        }
    } catch (const std::bad_alloc&) {
        // As many workers as there was memory for.
    }
    quitting_ = false;
    const int ready = std::min(count, static_cast<int>(workers_.size()));
    for (int i = 0; i < ready; ++i) {
        worker_init(*workers_[i], shared);
        workers_[i]->helper_index = i + 1;
        try {
            // Starting from the current search number keeps a new thread asleep until the next
            // start; an older number would send it straight into a past position.
            threads_.emplace_back(&SearchThreads::run, this, i, search_id_);
        } catch (const std::system_error&) {
            break;
        }
    }
    shared.helper_count = size();
    return size();
}

void SearchThreads::search(SharedSearch& shared, SearchWorker& main, const Board& position,
                           const SearchLimits& limits) {
    search_prepare(shared, main, position, limits);
    const bool parallel = !threads_.empty() && shared_ == &shared && main.root.list.size > 0;
    if (parallel) start(position);
    search_iterate(main, position);
    if (parallel) stop_and_wait();
    search_finish(main, parallel ? deepest_finished() : nullptr);
}

void SearchThreads::start(const Board& position) {
    if (threads_.empty()) return;
    std::lock_guard lock(mutex_);
    position_ = position;
    ++search_id_;
    // Set under the lock, before a helper can wake and count itself down.
    running_ = size();
    wake_.notify_all();
}

void SearchThreads::stop_and_wait() {
    if (threads_.empty()) return;
    shared_->stop_requested = true;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
}

void SearchThreads::shutdown() {
    if (threads_.empty()) return;
    stop_and_wait();
    {
        std::lock_guard lock(mutex_);
        // Changed under the lock, so a helper about to sleep cannot miss the wake-up.
        quitting_ = true;
        wake_.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    if (shared_ != nullptr) shared_->helper_count = 0;
}

const BestLine* SearchThreads::deepest_finished() const {
    const BestLine* deepest = nullptr;
    for (int i = 0; i < size(); ++i) {
        const BestLine& line = workers_[i]->finished;
        if (line.move == MOVE_NONE) continue;
        // Depth decides first: depth 12 at value 10 beats depth 11 at value 80. Full ties keep the
        // lower index.
        if (deepest == nullptr || line.depth > deepest->depth ||
            (line.depth == deepest->depth && line.value > deepest->value))
            deepest = &line;
    }
    return deepest;
}

void SearchThreads::run(int index, uint64_t seen) {
    SearchWorker& worker = *workers_[index];
    for (;;) {
        Board position;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quitting_ || search_id_ != seen; });
            if (quitting_) return;
            seen = search_id_;
            // A private copy lets the mutex go while the search runs.
            position = position_;
        }
        helper_search(*shared_, worker, position);
        std::lock_guard lock(mutex_);
        if (--running_ == 0) idle_.notify_all();
    }
}
