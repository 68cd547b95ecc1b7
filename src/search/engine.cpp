/*
 * Builds and resizes the transposition table and the helper threads to fit the settings, then runs
 * searches on them and copies out the main worker's best line. prepare() takes the table's memory,
 * while search() only brings the helper count up to date, so prepare() has to come first. Both
 * reach the helpers through update_helpers(), which acts only on a changed count.
 */
#include "search/engine.h"

#include <algorithm>
#include <iterator>

#include "eval/eval.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/tt.h"
#include "search/worker.h"

Engine::Engine(SearchListener* listener)
    : main_(std::make_unique<SearchWorker>()), helpers_(std::make_unique<SearchThreads>()) {
    // The pointer is never null: quiet_ stands in when the caller gives no listener.
    shared_.listener = listener != nullptr ? listener : &quiet_;
    worker_init(*main_, shared_);
}

// The helpers end before the worker and the table they search with go.
Engine::~Engine() { end_threads(); }

void Engine::end_threads() {
    helpers_->shutdown();
    // No thread setting of 1 or more gives -1, so the next update_helpers() resizes again even for
    // an unchanged setting.
    helpers_asked_ = -1;
}

EngineShortfall Engine::prepare() {
    EngineShortfall shortfall;
    TransTable& table = shared_.table;
    // The caches first: a table short of memory may take what is left.
    if (table.entries == nullptr) eval_caches_allocate(main_->caches);
    const int entries = tt_entries_for_hash(settings.hash_megabytes);
    // Entry counts are compared, not megabytes: two Hash values that give the same count keep the
    // table and its contents.
    if (table.entries == nullptr || entries != table_entries_asked_) {
        table_entries_asked_ = entries;
        tt_release(table);
        // Halving the megabytes halves the table; at 1 MB the failure stays fatal.
        int megabytes = settings.hash_megabytes;
        while (megabytes > 1 && !tt_try_allocate(table, megabytes)) megabytes /= 2;
        tt_allocate(table, megabytes);
        if (table.mask + 1 < entries) shortfall.table_megabytes = tt_megabytes(table);
    }
    const int started = update_helpers();
    // With 4 threads set, 3 helpers are asked for; if only 1 starts, the shortfall reads 2, the
    // main thread included. An unchanged count returns -1 and reports nothing.
    if (started >= 0 && started < helpers_asked_) shortfall.threads = started + 1;
    return shortfall;
}

int Engine::update_helpers() {
    // A limited strength was measured on one thread.
    const int helpers = (settings.limit_strength ? 1 : settings.threads) - 1;
    if (helpers == helpers_asked_) return -1;
    helpers_asked_ = helpers;
    return helpers_->resize(shared_, helpers);
}

void Engine::clear_table() { tt_clear(shared_.table); }

SearchResult Engine::search(const Board& position, const SearchLimits& limits) {
    // A thread or strength setting changed since prepare() takes effect here.
    update_helpers();
    helpers_->search(shared_, *main_, position, limits);
    const BestLine& best = main_->best;
    SearchResult result;
    result.move = best.move;
    // The second move is a reply to best.move only if the line begins with that move; a line of
    // one move has none.
    const bool replied = best.move != MOVE_NONE && best.line[0] == best.move && move_valid(best.line[1]);
    result.ponder = replied ? best.line[1] : MOVE_NONE;
    result.score = best.value;
    result.bound = best.bound;
    result.depth = best.depth;
    std::copy(std::begin(best.line), std::end(best.line), result.line);
    result.nodes = main_->total_nodes;
    return result;
}

void Engine::ponderhit() { search_ponderhit(shared_); }
