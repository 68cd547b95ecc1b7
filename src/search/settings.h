// The option values as the engine reads them, typed: the engine object
// holds them, and the limits of a search are built from them.
#pragma once

#include <string>

// The most threads a search may use, the main one included.
constexpr int THREADS_LIMIT = 256;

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
