// The UCI command loop, its front-end flags and the one-time initialisation.
#pragma once

#include <deque>
#include <string>

// Lines kept while a search runs, at most this many; later ones are dropped.
constexpr int KEPT_LINES_LIMIT = 256;

// Process-wide flags telling the command handler whether it runs idle or
// nested inside a search; all false at start-up.
struct UciState {
    bool initialised;    // the one-time initialisation has run
    bool searching;      // a "go" search is running
    bool hold_bestmove;  // that search was started with infinite or ponder
    bool bestmove_held;  // the search has ended and its best move waits
    bool input_ended;    // standard input is at its end: stop, then quit
    // Commands that arrived while a search ran and wait for its end, in order.
    std::deque<std::string> kept_lines;
};

extern UciState uci_state;

// Reads one line from standard input and handles it. End of input ends the
// process with status 0 when idle; during a search, or with a best move
// held, it acts as "stop" and the process ends once the kept lines are done.
void uci_read_command();
// The search's periodic look at its input: handles every waiting line until
// a "stop"; once the input has ended, stops the search.
void uci_poll_input();
// Handles the kept lines while no search runs and none holds its best move.
void uci_run_kept_lines();
// Handles one command line without its line end; "setoption" cuts it in place.
void uci_handle_line(char* line);
// Reads and handles commands until "quit" or end of input.
[[noreturn]] void uci_loop();
// Allocates and builds the large tables on the first call; later calls do nothing.
void engine_init_once();
// The Hash option as megabytes brought into 1..1024, the range the table expects.
int hash_megabytes();
