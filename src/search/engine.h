// The engine object: it builds what a search needs (the shared records
// with the table, the workers, the helper threads, the typed settings) for
// the protocol session, the bench, the game review and the tests alike;
// each owns one Engine. Callers outside the search include this header only.
#pragma once

#include <memory>
#include <string>

#include "search/limits.h"
#include "search/settings.h"
#include "search/shared.h"
#include "search/values.h"

class SearchThreads;

// What a search found, as its callers read it.
struct SearchResult {
    Move move;    // MOVE_NONE: the position has no legal move
    Move ponder;  // the expected reply, MOVE_NONE when the line has none
    int score;    // from the side to move's view; a mate as in board/score.h
    Bound bound;
    int depth;    // the iteration that produced the line
    Move line[LINE_CAPACITY];  // starts with move, 0-terminated
    int64_t nodes;  // of every thread
};

// What prepare() could not have as the settings ask; 0 where it could.
struct EngineShortfall {
    int table_megabytes = 0;  // the largest table there was memory for
    int threads = 0;          // the threads that could be started, the main one included
};

// Everything a search needs, built and freed in one place: the shared
// records with the table, the main worker with its evaluation caches, the
// helper threads, and the settings. Memory is taken by prepare(), not by
// construction, so that an engine asked only for its name takes none.
class Engine {
public:
    // Reports go to the listener; without one the engine reports nothing
    // and reads no commands.
    explicit Engine(SearchListener* listener = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EngineSettings settings;

    // The table of settings.hash_megabytes, the main worker's caches and
    // the helper threads: the first call takes their memory; a later one
    // gives the table a new size (its entries then empty) only when the Hash
    // value asks for one, and starts or ends helpers when Threads changed.
    // A table or helpers the system has no memory for are had as far as
    // they can be, and the call says so once, when the setting changed.
    EngineShortfall prepare();
    bool prepared() const { return shared_.table.entries != nullptr; }
    // Every entry of the table empty, as a new game wants it.
    void clear_table();
    // The whole search of a copy of the position under the limits, on
    // settings.threads threads (one with a limited strength, which was
    // measured so); returns its result when it ends. The main worker keeps
    // the details until the next search.
    SearchResult search(const Board& position, const SearchLimits& limits);
    // The stop request: every thread leaves at its next check.
    void stop() { shared_.stop_requested = true; }
    bool stop_requested() const { return shared_.stop_requested; }
    // "ponderhit": the search goes on under the limits it was started with.
    void ponderhit();
    // Ends every helper thread (before the process exits); a later search
    // starts them again.
    void end_threads();

    const SearchWorker& main() const { return *main_; }
    SearchWorker& main() { return *main_; }
    const SharedSearch& shared() const { return shared_; }
    TransTable& table() { return shared_.table; }
    // How many helper threads wait beside the main one.
    int helper_count() const { return shared_.helper_count; }

private:
    // Declared first, freed last: the workers and helpers point into it.
    SharedSearch shared_;
    SearchListener quiet_;
    std::unique_ptr<SearchWorker> main_;
    std::unique_ptr<SearchThreads> helpers_;
    // The settings the table and the helpers were last made for, so that a
    // shortfall is met once, not again at every prepare().
    int table_entries_asked_ = 0;
    int helpers_asked_ = -1;
    // Starts or ends helpers when Threads changed since the last call: the
    // helpers then waiting, or -1 when nothing changed.
    int update_helpers();
};
