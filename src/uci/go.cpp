#include "uci/go.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <random>

#include "board/board.h"
#include "board/move.h"
#include "rules/position.h"
#include "search/strength.h"
#include "search/time_rules.h"
#include "search/worker.h"
#include "shell/shell.h"

// Above this many moves to go, or when it is absent, the clock is shared out
// as if this many moves remained.
constexpr int MOVES_TO_GO_LIMIT = 30;
// The most a clock reading keeps back for the interface and the connection.
constexpr double SECONDS_IN_RESERVE = 1.0;
constexpr double SHORT_CLOCK_RESERVE = 0.05;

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

void go_read(const char* line, GoRequest& request) {
    request = GoRequest{std::nullopt, std::nullopt, -1, -1, std::nullopt, -1, -1, -1, false, false, std::nullopt, {}};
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

void go_limits(const GoRequest& request, int side_to_move, bool ponder_option, SearchLimits& limits,
               double move_overhead, ClockRules clock_rules) {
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
    } else if (clock && clock_rules == ClockRules::TimeRules) {
        const TimeRulesLimits rules = time_rules_limits(*clock, increment, request.movestogo, move_overhead);
        limits.time_rules = true;
        limits.time_budget = rules.soft;
        limits.time_ceiling = rules.hard;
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
        // Half of what is on the clock at most, however many increments are
        // still to come: they arrive only move by move, so counting them in
        // would let one move spend nearly the whole clock.
        const double half = 0.5 * std::min(total, available);
        double ceiling = limits.time_budget > half ? limits.time_budget : half;
        limits.time_ceiling = available < ceiling ? available : ceiling;
        limits.time_capped = true;
    }

    if (request.infinite || request.ponder) limits.ignore_limits = true;
}

// The longest a limited strength waits before its move, however long the clock.
constexpr double LONGEST_THINK = 10.0;

// The caps, candidates and thinking time of the UCI_Elo level, on top of
// what the go line asked for.
static void limit_strength(const EngineSettings& settings, std::mt19937_64& random, SearchLimits& limits) {
    const StrengthLevel level = strength_level(settings.elo);
    limits.strength_limited = true;
    limits.strength = level;
    limits.depth_cap = limits.depth_capped ? std::min(limits.depth_cap, level.depth) : level.depth;
    limits.depth_capped = true;
    limits.node_cap = limits.nodes_capped ? std::min(limits.node_cap, level.nodes) : level.nodes;
    limits.nodes_capped = true;
    limits.multipv = std::max(limits.multipv, STRENGTH_CANDIDATES);
    // The levels were measured without frontier pruning, with the default weights.
    limits.frontier_pruning = false;
    limits.game_repetition_rule = false;
    limits.tuned_evaluation = false;
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    limits.strength_draw = uniform(random);
    // A person takes a while over a move, some moves longer than others, and
    // never more than the move's share of the clock; a move time is taken
    // whole, up to the longest wait.
    const double share = uniform(random);
    if (limits.time_capped)
        limits.think_time =
            std::min({limits.time_budget * (0.3 + 0.5 * share), limits.time_ceiling, LONGEST_THINK});
}

// The searchmoves that are legal moves of the position, read as "position
// ... moves" reads its moves: with UCI_Chess960 a castle is the king taking
// its rook. An unreadable or illegal move is skipped.
static void read_root_moves(const GoRequest& request, const Board& position, bool chess960, MoveList& root_moves) {
    if (request.searchmoves.empty()) return;
    Board board = position;
    for (const std::string& text : request.searchmoves) {
        const Move move = move_from_text(text.c_str(), board, chess960);
        if (move != MOVE_NONE && move_is_legal(move, board) && root_moves.size < MOVE_LIST_CAPACITY)
            root_moves.moves[root_moves.size++] = move;
    }
}

SearchLimits go_search_limits(const GoRequest& request, const EngineSettings& settings, const Board& position,
                              std::mt19937_64& random) {
    SearchLimits limits{};
    // With frontier pruning on, a clock is spent by the time rules; a limited
    // strength keeps the plain allocation its levels were measured with.
    const ClockRules clock_rules =
        settings.frontier_pruning && !settings.limit_strength ? ClockRules::TimeRules : ClockRules::Plain;
    go_limits(request, position.side_to_move, settings.ponder, limits, settings.move_overhead_ms / 1000.0,
              clock_rules);
    limits.multipv = settings.multipv;
    limits.single_reply_extension = settings.single_reply_extension;
    // Read once here; the nodes test the copied flag.
    limits.frontier_pruning = settings.frontier_pruning;
    limits.game_repetition_rule = settings.frontier_pruning;
    limits.tuned_evaluation = settings.tuned_evaluation;
    if (settings.limit_strength) limit_strength(settings, random, limits);
    read_root_moves(request, position, settings.chess960, limits.root_moves);
    return limits;
}
