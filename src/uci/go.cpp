#include "uci/go.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "board/board.h"
#include "board/move.h"
#include "book/polyglot.h"
#include "rules/position.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/worker.h"
#include "shell/shell.h"
#include "uci/options.h"
#include "uci/uci.h"

// Above this many moves to go, or when it is absent, the clock is shared out
// as if this many moves remained.
constexpr int MOVES_TO_GO_LIMIT = 30;
constexpr int WORD_SIZE = 64;
// The most a clock reading keeps back for the interface and the connection.
constexpr double SECONDS_IN_RESERVE = 1.0;
constexpr double SHORT_CLOCK_RESERVE = 0.05;

// Copies the next blank-separated word (cut to WORD_SIZE - 1 characters)
// and returns the text after it; null when no word is left.
static const char* next_word(const char* text, char* word) {
    while (*text == ' ') ++text;
    if (*text == 0) return nullptr;
    int length = 0;
    while (*text != 0 && *text != ' ') {
        if (length < WORD_SIZE - 1) word[length++] = *text;
        ++text;
    }
    word[length] = 0;
    return text;
}

// The standard decimal reading: the leading number of the word, 0 if none,
// held within the int range.
static int word_int(const char* word) {
    long long value = std::strtoll(word, nullptr, 10);
    if (value > 2147483647LL) return 2147483647;
    if (value < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

static double word_seconds(const char* word) { return word_int(word) / 1000.0; }

static const char* const TAKES_ARGUMENT[] = {"binc",     "btime", "depth", "mate", "movestogo",
                                             "movetime", "nodes", "winc",  "wtime"};

static bool is_keyword(const char* word) {
    for (const char* keyword : TAKES_ARGUMENT)
        if (std::strcmp(word, keyword) == 0) return true;
    return std::strcmp(word, "infinite") == 0 || std::strcmp(word, "ponder") == 0 ||
           std::strcmp(word, "searchmoves") == 0;
}

void go_read(const char* line, GoRequest& request) {
    request = GoRequest{std::nullopt, std::nullopt, -1, -1, std::nullopt, -1, -1, -1, false, false, std::nullopt, {}};
    char word[WORD_SIZE];
    char argument[WORD_SIZE];
    const char* rest = next_word(line, word);  // "go"
    if (rest == nullptr) return;
    while ((rest = next_word(rest, word)) != nullptr) {
        if (std::strcmp(word, "infinite") == 0) {
            request.infinite = true;
            continue;
        }
        if (std::strcmp(word, "ponder") == 0) {
            request.ponder = true;
            continue;
        }
        if (std::strcmp(word, "searchmoves") == 0) {
            // The moves run to the next keyword or the end of the line.
            const char* after;
            while ((after = next_word(rest, argument)) != nullptr && !is_keyword(argument)) {
                request.searchmoves.emplace_back(argument);
                rest = after;
            }
            continue;
        }
        bool takes = false;
        for (const char* keyword : TAKES_ARGUMENT) takes = takes || std::strcmp(word, keyword) == 0;
        if (!takes) continue;
        const char* after = next_word(rest, argument);
        if (after == nullptr) exit_fatal("parse_go(): missing argument\n");
        rest = after;
        if (std::strcmp(word, "binc") == 0) request.binc = word_seconds(argument);
        else if (std::strcmp(word, "btime") == 0) request.btime = word_seconds(argument);
        else if (std::strcmp(word, "depth") == 0) request.depth = word_int(argument);
        else if (std::strcmp(word, "mate") == 0) request.mate = word_int(argument);
        else if (std::strcmp(word, "movestogo") == 0) request.movestogo = word_int(argument);
        else if (std::strcmp(word, "movetime") == 0) request.movetime = word_seconds(argument);
        else if (std::strcmp(word, "winc") == 0) request.winc = word_seconds(argument);
        else if (std::strcmp(word, "wtime") == 0) request.wtime = word_seconds(argument);
        else if (std::strcmp(word, "nodes") == 0) request.nodes = std::max(0LL, std::strtoll(argument, nullptr, 10));
    }
}

void go_limits(const GoRequest& request, int side_to_move, bool ponder_option, SearchLimits& limits,
               double move_overhead) {
    if (request.nodes) {
        limits.nodes_capped = true;
        limits.node_cap = *request.nodes;
    }
    if (request.depth >= 0) {
        limits.depth_capped = true;
        limits.depth_cap = request.depth;
    } else if (request.mate >= 0) {
        limits.depth_capped = true;
        limits.depth_cap = 2 * request.mate - 1;
    }

    const std::optional<double> clock = side_to_move == BLACK ? request.btime : request.wtime;
    double increment = side_to_move == BLACK ? request.binc : request.winc;
    int moves_to_go =
        request.movestogo <= 0 || request.movestogo > MOVES_TO_GO_LIMIT ? MOVES_TO_GO_LIMIT : request.movestogo;
    if (increment < 0.0) increment = 0.0;

    if (request.movetime) {
        // The ceiling ends the search; the budget rules then act at 1, 3
        // and 5 times the move time.
        const double movetime = std::max(*request.movetime - move_overhead, 0.0);
        limits.time_budget = 5.0 * movetime;
        limits.time_ceiling = movetime;
        limits.time_capped = true;
    } else if (clock) {
        // Every move still to be played on this clock loses the overhead.
        // A clock at or below zero still asks for a move at once.
        const double time = std::max(*clock - move_overhead * moves_to_go, 0.0);
        // A second in reserve; a short clock keeps a tenth of itself plus a
        // floor, so it still thinks under a second yet never runs down to
        // the milliseconds that a busy machine or the connection can lose.
        const double reserve = std::min(SECONDS_IN_RESERVE, SHORT_CLOCK_RESERVE + time / 10.0);
        double available = 0.95 * time - reserve;
        if (available < 0.0) available = 0.0;
        double total = available + increment * (moves_to_go - 1);
        double share = total / moves_to_go;
        double factor = ponder_option ? 1.25 : 1.0;
        double budget = share * factor;
        limits.time_budget = budget < available ? budget : available;
        double ceiling = limits.time_budget > 0.5 * total ? limits.time_budget : 0.5 * total;
        limits.time_ceiling = available < ceiling ? available : ceiling;
        limits.time_capped = true;
    }

    if (request.infinite || request.ponder) limits.ignore_limits = true;
}

// The longest a limited strength waits before its move, however long the clock.
constexpr double LONGEST_THINK = 10.0;

// The caps, candidates and thinking time of the UCI_Elo level, on top of
// what the go line asked for.
static void limit_strength(UciSession& session, SearchLimits& limits) {
    const StrengthLevel level = strength_level(option_int(session.options, "UCI_Elo"));
    limits.strength_limited = true;
    limits.strength = level;
    limits.depth_cap = limits.depth_capped ? std::min(limits.depth_cap, level.depth) : level.depth;
    limits.depth_capped = true;
    limits.node_cap = limits.nodes_capped ? std::min(limits.node_cap, level.nodes) : level.nodes;
    limits.nodes_capped = true;
    limits.multipv = std::max(limits.multipv, STRENGTH_CANDIDATES);
    // The levels were measured without frontier pruning.
    limits.frontier_pruning = false;
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    limits.strength_draw = uniform(session.random);
    // A person takes a while over a move, some moves longer than others, and
    // never more than the move's share of the clock; a move time is taken
    // whole, up to the longest wait.
    const double share = uniform(session.random);
    if (limits.time_capped)
        limits.think_time =
            std::min({limits.time_budget * (0.3 + 0.5 * share), limits.time_ceiling, LONGEST_THINK});
}

// Answers the "go" with a book move, without a search, when OwnBook is on,
// a book is read, the position is in it, the go wants a move now (neither
// ponder nor infinite) and the game is standard chess, which is what
// Polyglot books hold. A book move has no ponder move.
static bool play_book_move(UciSession& session, const GoRequest& request, const MoveList& allowed) {
    const EngineOptions& options = session.options;
    if (request.infinite || request.ponder || session.book.entries.empty()) return false;
    if (!option_bool(options, "OwnBook") || option_bool(options, "UCI_Chess960")) return false;
    const Move move = book_choose(session.book, session.position, allowed, session.random());
    if (move == MOVE_NONE) return false;
    char text[8];
    move_to_text(move, text, sizeof text);
    uci_write("info string book move %s", text);
    uci_write("bestmove %s", text);
    return true;
}

void parse_go(UciSession& session, const char* line) {
    GoRequest request;
    go_read(line, request);
    SearchLimits limits{};
    const EngineOptions& options = session.options;
    go_limits(request, session.position.side_to_move, option_bool(options, "Ponder"), limits,
              option_int(options, "Move Overhead") / 1000.0);
    limits.multipv = std::clamp(option_int(options, "MultiPV"), 1, MOVE_LIST_CAPACITY);
    limits.single_reply_extension = option_bool(options, "SingleReply Extension");
    // Read once here; the nodes test the copied flag.
    limits.frontier_pruning = option_bool(options, "Frontier Pruning");
    if (option_bool(options, "UCI_LimitStrength")) limit_strength(session, limits);
    if (!request.searchmoves.empty()) {
        // An unreadable or illegal move is skipped.
        Board board = session.position;
        for (const std::string& text : request.searchmoves) {
            const Move move = move_from_text(text.c_str(), board);
            if (move != MOVE_NONE && move_is_legal(move, board) && limits.root_moves.size < MOVE_LIST_CAPACITY)
                limits.root_moves.moves[limits.root_moves.size++] = move;
        }
    }

    if (play_book_move(session, request, limits.root_moves)) return;

    session.searching = true;
    session.hold_bestmove = request.infinite || request.ponder;
    session.bestmove_held = false;
    search_start(session.search, session.worker, session.position, limits);
    session.searching = false;
    session.bestmove_held = session.hold_bestmove;
    if (!session.bestmove_held) report_bestmove(session);
}
