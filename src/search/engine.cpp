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
    shared_.listener = listener != nullptr ? listener : &quiet_;
    worker_init(*main_, shared_);
}

// The helpers end before the worker and the table they search with go.
Engine::~Engine() { end_threads(); }

void Engine::end_threads() { helpers_->shutdown(); }

void Engine::prepare() {
    TransTable& table = shared_.table;
    if (table.entries != nullptr) {
        const int entries = tt_entries_for_hash(settings.hash_megabytes);
        if (entries + TT_CLUSTER_SIZE - 1 == table.count) return;
        tt_release(table);
        tt_allocate(table, settings.hash_megabytes);
        return;
    }
    tt_allocate(table, settings.hash_megabytes);
    eval_caches_allocate(main_->caches);
}

void Engine::clear_table() { tt_clear(shared_.table); }

SearchResult Engine::search(const Board& position, const SearchLimits& limits) {
    const int threads = settings.limit_strength ? 1 : settings.threads;
    helpers_->resize(shared_, threads - 1);
    helpers_->search(shared_, *main_, position, limits);
    const BestLine& best = main_->best;
    SearchResult result;
    result.move = best.move;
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
