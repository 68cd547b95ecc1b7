/*
 * Shares the games among worker threads and hands the results back in input order on the calling
 * thread. Workers draw indices from an atomic counter and put each finished review in the slot of
 * its game; the caller waits for slot 0, then slot 1 and so on, so a game finished early stays in
 * its slot until its turn. The mutex guards the slots, while the counters are atomic because
 * progress reads them without the lock.
 */
#include "review/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The games handed out and the results waiting for their turn.
struct BatchState {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::unique_ptr<ReviewedGame>> results;
    std::atomic<int> next_game = 0;
    std::atomic<int> games_done = 0;
    std::atomic<int64_t> positions_done = 0;
};

void review_worker(BatchState& state, const std::vector<const PgnGame*>& games, const ReviewLimits& limits) {
    ReviewEngine engine(limits);
    // The increment hands each index to exactly one worker. A worker stops at its first index past
    // the end, so the counter finishes above the number of games.
    for (int index = state.next_game++; index < static_cast<int>(games.size()); index = state.next_game++) {
        auto result = std::make_unique<ReviewedGame>();
        result->game = games[index];
        engine.analyse(*games[index], result->review, state.positions_done);
        std::lock_guard lock(state.mutex);
        state.results[index] = std::move(result);
        ++state.games_done;
        state.done.notify_all();
    }
}

}  // namespace

void batch_review(const std::vector<const PgnGame*>& games, const ReviewLimits& limits, int jobs,
                  const std::function<void(const ReviewedGame&)>& deliver,
                  const std::function<void(const BatchProgress&)>& progress) {
    BatchState state;
    // Sized before any thread starts and not resized later, so a worker's index stays valid.
    state.results.resize(games.size());
    int64_t positions = 0;
    // A game of 40 plies counts as 41 positions, its start included.
    for (const PgnGame* game : games) positions += static_cast<int64_t>(game->moves.size()) + 1;
    const auto start = std::chrono::steady_clock::now();
    auto report = [&] {
        if (!progress) return;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        progress({state.games_done.load(), static_cast<int>(games.size()), state.positions_done.load(), positions,
                  elapsed.count()});
    };

    std::vector<std::thread> threads;
    // 8 jobs for 3 games start 3 threads, and 0 jobs still start one. With no games the loop below
    // starts none.
    const int count = std::max(1, std::min<int>(jobs, static_cast<int>(games.size())));
    for (int i = 0; i < count && !games.empty(); ++i)
        threads.emplace_back(review_worker, std::ref(state), std::cref(games), std::cref(limits));

    for (size_t index = 0; index < games.size(); ++index) {
        std::unique_ptr<ReviewedGame> result;
        {
            std::unique_lock lock(state.mutex);
            while (!state.results[index]) {
                // The lock is released while progress runs, so a slow callback does not hold up
                // workers storing results. A result stored meanwhile is not missed, because
                // wait_for tests the slot before it sleeps.
                lock.unlock();
                report();
                lock.lock();
                state.done.wait_for(lock, std::chrono::milliseconds(200), [&] { return state.results[index] != nullptr; });
            }
            result = std::move(state.results[index]);
        }
        deliver(*result);
    }
    // The threads hold references to state, games and limits, so they must end before this
    // function returns.
    for (std::thread& thread : threads) thread.join();
    report();
}
