// The engine's fixed protocol lines, as every conversation test expects them.
#pragma once

#include <string>
#include <vector>

inline const std::string BANNER = "Velmora 0.93 UCI based on Brantle 2.0";

// The whole reply to "uci" with the options at their start-up values.
inline const std::vector<std::string> UCI_REPLY = {
    "id name Velmora 0.93",
    "id author Kestrin",
    "option name Hash type spin default 100 min 1 max 1024",
    "option name Ponder type check default false",
    "option name SingleReply Extension type check default true",
    "option name Frontier Pruning type check default false",
    "uciok",
};
