// The "go" command: its keywords, the time allocation and the limits of
// the search it asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/engine.h"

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
// How a clock (not a move time) becomes the search's time limits.
enum class ClockRules {
    Plain,     // a share of the clock as budget, half of it as ceiling
    TimeRules  // the soft and hard limits of search/time_rules.h
};

// Fills the depth cap, the time limits and ignore_limits of `limits` (which
// starts cleared) for the side to move; `ponder_option` is the value of the
// "Ponder" option and `move_overhead` the seconds the interface loses per
// move, taken off the move time, and off the clock once for every move the
// clock is shared by, before anything else.
void go_limits(const GoRequest& request, int side_to_move, bool ponder_option, SearchLimits& limits,
               double move_overhead = 0.0, ClockRules clock_rules = ClockRules::Plain);
// The limits of the search a request asks for on the position, built once
// before the search starts: the clock and the caps, the settings that shape
// the search (copied here, so that a setoption during the search changes
// nothing), a limited strength's level drawn from `random`, and the root
// moves searchmoves names.
SearchLimits go_search_limits(const GoRequest& request, const EngineSettings& settings, const Board& position,
                              std::mt19937_64& random);
