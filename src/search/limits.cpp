#include "search/limits.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/move.h"
#include "rules/position.h"
#include "search/time_plan.h"

// Above this many moves to go, or when it is absent, the clock is shared out
// as if this many moves remained.
constexpr int MOVES_TO_GO_LIMIT = 30;
// The most a clock reading keeps back for the interface and the connection.
constexpr double SECONDS_IN_RESERVE = 1.0;
constexpr double SHORT_CLOCK_RESERVE = 0.05;

namespace {

// The calibrated ratings and what each searches and risks; a rating between
// two rows takes the node count on a geometric scale and the rest on a
// straight line between them.
struct LevelRow {
    int elo;
    StrengthLevel level;
};

constexpr LevelRow LEVEL_ROWS[] = {
    {1000, {1, 300, 100, 350}},
    {1350, {3, 5000, 40, 170}},
    {1500, {4, 12000, 34, 140}},
    {1700, {5, 40000, 22, 110}},
    {1850, {7, 100000, 15, 75}},
    {1900, {9, 700000, 8, 40}},
};

static_assert(LEVEL_ROWS[0].elo == STRENGTH_ELO_MIN);
static_assert(LEVEL_ROWS[std::size(LEVEL_ROWS) - 1].elo == STRENGTH_ELO_MAX);

int between(int low, int high, double t) { return static_cast<int>(std::lround(low + (high - low) * t)); }

}  // namespace

StrengthLevel strength_level(int elo) {
    elo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    int row = 0;
    while (LEVEL_ROWS[row + 1].elo < elo) ++row;
    const LevelRow& low = LEVEL_ROWS[row];
    const LevelRow& high = LEVEL_ROWS[row + 1];
    const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    StrengthLevel level;
    level.depth = between(low.level.depth, high.level.depth, t);
    level.nodes = std::llround(low.level.nodes * std::pow(static_cast<double>(high.level.nodes) / low.level.nodes, t));
    level.temperature = between(low.level.temperature, high.level.temperature, t);
    level.largest_loss = between(low.level.largest_loss, high.level.largest_loss, t);
    return level;
}

void limits_from_request(const SearchRequest& request, int side_to_move, bool ponder_option, SearchLimits& limits,
                         double move_overhead, TimePlan plan) {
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
    } else if (clock && plan == TimePlan::SoftHard) {
        const SoftHardLimits rules = soft_hard_limits(*clock, increment, request.movestogo, move_overhead);
        limits.soft_hard_plan = true;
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
    limits.neural_evaluation = false;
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
static void read_root_moves(const SearchRequest& request, const Board& position, bool chess960, MoveList& root_moves) {
    if (request.searchmoves.empty()) return;
    Board board = position;
    for (const std::string& text : request.searchmoves) {
        const Move move = move_from_text(text.c_str(), board, chess960);
        if (move != MOVE_NONE && move_is_legal(move, board) && root_moves.size < MOVE_LIST_CAPACITY)
            root_moves.moves[root_moves.size++] = move;
    }
}

SearchLimits limits_build(const SearchRequest& request, const EngineSettings& settings, const Board& position,
                          std::mt19937_64& random) {
    SearchLimits limits{};
    // With frontier pruning on, a clock is spent by the soft and hard plan; a limited
    // strength keeps the plain allocation its levels were measured with.
    const TimePlan plan = settings.frontier_pruning && !settings.limit_strength ? TimePlan::SoftHard : TimePlan::Share;
    limits_from_request(request, position.side_to_move, settings.ponder, limits, settings.move_overhead_ms / 1000.0,
                        plan);
    limits.multipv = settings.multipv;
    limits.single_reply_extension = settings.single_reply_extension;
    // Read once here; the nodes test the copied flag.
    limits.frontier_pruning = settings.frontier_pruning;
    limits.game_repetition_rule = settings.frontier_pruning;
    limits.tuned_evaluation = settings.tuned_evaluation;
    limits.neural_evaluation = settings.neural_evaluation;
    if (settings.limit_strength) limit_strength(settings, random, limits);
    read_root_moves(request, position, settings.chess960, limits.root_moves);
    return limits;
}
