// The "go" command: its keywords, the time allocation and the search it runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/engine.h"

class UciSession;

// What a "go" line asks for; times in seconds. A clock or move time may be
// given as zero or less (an interface whose engine has overstepped), so its
// presence is kept apart from its value; the other numbers are -1 when absent.
struct GoRequest {
    std::optional<double> wtime, btime;
    double winc, binc;
    std::optional<double> movetime;
    int movestogo;
    int depth;
    int mate;
    bool infinite;
    bool ponder;
    std::optional<int64_t> nodes;
    // The words after "searchmoves", up to the next keyword, as sent.
    std::vector<std::string> searchmoves;
};

// Reads the keywords of a whole "go " line; a keyword missing its argument
// is fatal ("parse_go(): missing argument").
void go_read(const char* line, GoRequest& request);
// Fills the depth cap, the time limits and ignore_limits of `limits` (which
// starts cleared) for the side to move; `ponder_option` is the value of the
// "Ponder" option and `move_overhead` the seconds the interface loses per
// move, taken off the move time, and off the clock once for every move the
// clock is shared by, before anything else.
void go_limits(const GoRequest& request, int side_to_move, bool ponder_option, SearchLimits& limits,
               double move_overhead = 0.0);
// Handles a "go " line: reads it, sets the limits, runs the search on the
// session's position and then prints or holds the best move; or, with
// OwnBook on and the position in the book, prints a book move at once.
void parse_go(UciSession& session, const char* line);
