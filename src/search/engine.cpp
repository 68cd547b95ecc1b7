#include "search/engine.h"

#include "eval/eval.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/tt.h"
#include "search/worker.h"
#include "shell/shell.h"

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

void Engine::search(const Board& position, const SearchLimits& limits) {
    shared_.network = limits.neural_evaluation ? &network() : nullptr;
    const int threads = settings.limit_strength ? 1 : settings.threads;
    helpers_->resize(shared_, threads - 1);
    helpers_->search(shared_, *main_, position, limits);
}

void Engine::ponderhit() { search_ponderhit(shared_); }

bool Engine::load_network(std::string& reason) {
    const std::string& file = settings.eval_file;
    NnueNetwork fresh;
    const bool embedded = file.empty() || file == NNUE_EMBEDDED_NAME;
    if (!(embedded ? nnue_load_embedded(fresh, reason) : nnue_load_file(fresh, file.c_str(), reason))) return false;
    network_ = std::move(fresh);
    return true;
}

const NnueNetwork& Engine::network() {
    std::string reason;
    // The embedded network is checked by the tests; it cannot be refused.
    if (network_.hidden == 0 && !nnue_load_embedded(network_, reason))
        exit_fatal("the embedded network is refused: %s\n", reason.c_str());
    return network_;
}
