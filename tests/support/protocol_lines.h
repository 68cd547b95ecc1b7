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
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name Move Overhead type spin default 0 min 0 max 5000",
    "option name Clear Hash type button",
    "option name Threads type spin default 1 min 1 max 256",
    "option name UCI_Chess960 type check default false",
    "option name Frontier Pruning type check default false",
    "option name Tuned Evaluation type check default false",
    "option name Neural Evaluation type check default false",
    "option name EvalFile type string default <embedded>",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1700 min 1000 max 1900",
    "option name OwnBook type check default false",
    "option name Book File type string default <empty>",
    "option name UCI_ShowWDL type check default false",
    "uciok",
};

// The reply to "uci" with the listed option lines in place of those that
// start the same way up to " type ".
inline std::vector<std::string> uci_reply_with(const std::vector<std::string>& changed) {
    std::vector<std::string> reply = UCI_REPLY;
    for (const std::string& line : changed) {
        const std::string head = line.substr(0, line.find(" type ") + 6);
        for (std::string& old : reply)
            if (old.compare(0, head.size(), head) == 0) old = line;
    }
    return reply;
}
