// The engine object and what every search thread of it shares: the
// transposition table, the limits, the stop request, the clock, and the
// listener that carries reports out and commands in. The protocol session,
// the bench, the game review and the tests each own one Engine; each
// thread's own state is a SearchWorker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board/move.h"
#include "search/records.h"
#include "search/tt.h"

struct SearchWorker;
class SearchThreads;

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
    // The budget and ceiling are the soft and hard limits of
    // search/time_rules.h, and its stop rules apply.
    bool time_rules = false;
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
    // A position that occurred before the root is a draw only on its third
    // occurrence, as the rules say; one inside the tree still at its second.
    bool game_repetition_rule = false;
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

// The option values as the engine reads them. The protocol layer keeps the
// texts the interface sent and converts each into its field here when it is
// set; the defaults are the options' own. Fields the search does not read
// (castling notation, book, reports) belong to the protocol session.
struct EngineSettings {
    int hash_megabytes = 100;
    // The main thread included.
    int threads = 1;
    int multipv = 1;
    int move_overhead_ms = 0;
    bool ponder = false;
    bool single_reply_extension = true;
    bool frontier_pruning = false;
    bool tuned_evaluation = false;
    bool limit_strength = false;
    int elo = 1700;
    bool chess960 = false;
    bool own_book = false;
    std::string book_file;
    bool show_wdl = false;

    bool operator==(const EngineSettings&) const = default;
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

    // The table of settings.hash_megabytes and the main worker's caches:
    // the first call takes their memory; a later one gives the table a new
    // size (its entries then empty) only when the Hash value asks for one.
    void prepare();
    bool prepared() const { return shared_.table.entries != nullptr; }
    // Every entry of the table empty, as a new game wants it.
    void clear_table();
    // The whole search of a copy of the position under the limits, on
    // settings.threads threads (one with a limited strength, which was
    // measured so); returns when it ends. The result stays in main().
    void search(const Board& position, const SearchLimits& limits);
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
};
