// One self-play game under real clocks, judged move by move with the
// engine's own board and rules code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine_pipe.h"
#include "pgn.h"

struct TimeControl {
    int base_ms;       // per game, or per period when moves > 0
    int increment_ms;  // added after every move
    int moves;         // moves per period ("movestogo"); 0 for the whole game
};

struct Player {
    std::string path;
    std::string name;
    int hash_mb = 16;
    // "setoption name N value V" sent after Hash, as NAME=VALUE.
    std::vector<std::string> options;
    EnginePipe pipe;
    bool ready = false;  // started, answered "uciok" and "readyok"
};

struct GameSettings {
    const char* fen;
    const char* opening;
    TimeControl control;
    int round;
    bool probes;         // "isready" sent in the middle of some searches
    int stall_grace_ms;  // how long past its clock a silent engine is given
    int max_plies;       // adjudicated a draw beyond this
    int move_delay_ms;   // charged to the mover on top of its thinking, as a slow interface does
    uint64_t seed;
};

// What went wrong, counted against the side that did it.
struct Faults {
    int illegal_moves = 0;
    int time_losses = 0;
    int crashes = 0;
    int stalls = 0;
    int protocol_errors = 0;  // replies no UCI engine should send
};

struct GameOutcome {
    int score = 0;  // +1 white won, 0 draw, -1 black won
    PgnGame pgn;
    Faults faults[2];  // by colour
    std::string detail;  // the fault, if any, for the log
};

// Starts the engine if needed and runs the "uci" and "isready" handshake.
bool player_ready(Player& player, std::string& problem);
GameOutcome play_game(Player& white, Player& black, const GameSettings& settings);
