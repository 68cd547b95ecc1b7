// The UCI command loop, its front-end flags and the one-time initialisation.
#pragma once

// Process-wide flags telling the command handler whether it runs idle or
// nested inside a search; all false at start-up.
struct UciState {
    bool initialised;    // the one-time initialisation has run
    bool searching;      // a "go" search is running
    bool hold_bestmove;  // that search was started with infinite or ponder
    bool bestmove_held;  // the search has ended and its best move waits
};

extern UciState uci_state;

// Reads one line from standard input and handles it; end of input ends the
// process with status 0.
void uci_read_command();
// Handles one command line without its line end; "setoption" cuts it in place.
void uci_handle_line(char* line);
// Reads and handles commands until "quit" or end of input.
[[noreturn]] void uci_loop();
// Allocates and builds the large tables on the first call; later calls do nothing.
void engine_init_once();
// The Hash option as megabytes brought into 1..1024, the range the table expects.
int hash_megabytes();
