// The UCI session: the engine it searches with, the option texts, the
// current position and the book, its command loop and the reports of its
// searches.
#pragma once

#include <deque>
#include <random>
#include <string>

#include "board/board.h"
#include "book/polyglot.h"
#include "search/engine.h"
#include "shell/shell.h"
#include "uci/options.h"

class UciSession final : public SearchListener {
public:
    // Its settings are the typed values of `options`; it reports to the session.
    Engine engine{this};
    // The position of the last "position" command; the search works on a copy.
    Board position;
    EngineOptions options;
    bool searching = false;      // a "go" search is running
    bool hold_at_end = false;    // its best move waits at its end (infinite, ponder)
    bool bestmove_held = false;  // the search has ended and its best move waits
    bool input_ended = false;    // standard input is at its end: stop, then quit
    // The result of the last search, for its (maybe held) best move.
    SearchResult result{};
    // The opening book, read at the first isready or go after OwnBook or
    // Book File was set; empty when it is off or its file was refused.
    Book book;
    bool book_pending = false;  // OwnBook or Book File was set since the last reading
    // The draws of the opening book and of the limited strength levels;
    // seeded anew in every process, so that games differ.
    std::mt19937_64 random{std::random_device{}()};
    // Commands that arrived while a search ran and wait for its end, in order.
    std::deque<std::string> kept_lines;
    // The outer command may still be using its line while a nested one is
    // read during its search, so each level has its own buffer.
    std::string idle_line;
    std::string nested_line;

    void iteration_started(int depth) override;
    void best_line_found(const SearchWorker& worker) override;
    void current_move(const SearchWorker& worker) override;
    void iteration_finished(const SearchWorker& worker, int depth) override;
    void root_lines_found(const SearchWorker& worker) override;
    void statistics(const SearchWorker& worker) override;
    // The search's periodic look at its input: handles every waiting line
    // until a "stop"; once the input has ended, stops the search.
    void poll_input() override;
    // A limited strength's think time, answering input meanwhile.
    void wait_think_time(const SharedSearch& shared) override;
};

// Default options, the start position, an empty table without memory.
void uci_session_init(UciSession& session);
// Reads one line from standard input and handles it. End of input ends the
// process with status 0 when idle; during a search, or with a best move
// held, it acts as "stop" and the process ends once the kept lines are done.
void uci_read_command(UciSession& session);
// Handles the kept lines while no search runs and none holds its best move.
void uci_run_kept_lines(UciSession& session);
// Handles one command line without its line end; "setoption" cuts it in place.
void uci_handle_line(UciSession& session, char* line);
// Reads and handles commands until "quit" or end of input.
[[noreturn]] void uci_loop(UciSession& session);
// Stops any search, ends every helper thread and ends the process with status 0.
[[noreturn]] void uci_quit(UciSession& session);
// Before isready or go: when OwnBook or Book File was set since the last
// call, forgets the book and, with OwnBook on and a file named, reads it;
// a file that cannot be used is named in one "info string" line.
void book_prepare(UciSession& session);
// The final statistics and the "bestmove" line of the engine's last search ("bestmove 0000" when the position has no legal move).
void report_bestmove(const UciSession& session);
