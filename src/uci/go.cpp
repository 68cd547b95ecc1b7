#include "uci/go.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "shell/shell.h"

// The next blank-separated word of the text, which is moved past it; empty
// when no word is left.
static std::string_view next_word(std::string_view& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const size_t length = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, length);
    text.remove_prefix(length);
    return word;
}

// The standard decimal reading: the leading number of the word, 0 if none,
// held within the int range. A word is never longer than a line, so it is
// read from a copy that ends it.
static int word_int(std::string_view word) {
    const std::string text(word);
    return parse_int(text.c_str());
}

static double word_seconds(std::string_view word) { return word_int(word) / 1000.0; }

static constexpr std::string_view TAKES_ARGUMENT[] = {"binc",     "btime", "depth", "mate", "movestogo",
                                                      "movetime", "nodes", "winc",  "wtime"};

static bool takes_argument(std::string_view word) {
    return std::find(std::begin(TAKES_ARGUMENT), std::end(TAKES_ARGUMENT), word) != std::end(TAKES_ARGUMENT);
}

static bool is_keyword(std::string_view word) {
    return takes_argument(word) || word == "infinite" || word == "ponder" || word == "searchmoves";
}

void go_read(const char* line, SearchRequest& request) {
    request = SearchRequest{};
    std::string_view rest = line;
    if (next_word(rest).empty()) return;  // "go"
    for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest)) {
        if (word == "infinite") {
            request.infinite = true;
            continue;
        }
        if (word == "ponder") {
            request.ponder = true;
            continue;
        }
        if (word == "searchmoves") {
            // The moves run to the next keyword or the end of the line.
            for (std::string_view after = rest, move = next_word(after); !move.empty() && !is_keyword(move);
                 move = next_word(after)) {
                request.searchmoves.emplace_back(move);
                rest = after;
            }
            continue;
        }
        if (!takes_argument(word)) continue;
        const std::string_view argument = next_word(rest);
        if (argument.empty()) exit_fatal("parse_go(): missing argument\n");
        if (word == "binc") request.binc = word_seconds(argument);
        else if (word == "btime") request.btime = word_seconds(argument);
        else if (word == "depth") request.depth = word_int(argument);
        else if (word == "mate") request.mate = word_int(argument);
        else if (word == "movestogo") request.movestogo = word_int(argument);
        else if (word == "movetime") request.movetime = word_seconds(argument);
        else if (word == "winc") request.winc = word_seconds(argument);
        else if (word == "wtime") request.wtime = word_seconds(argument);
        else if (word == "nodes") request.nodes = std::max(0LL, std::strtoll(std::string(argument).c_str(), nullptr, 10));
    }
}
