// The limits of a search, built in one place from what was asked and the
// typed settings: the time plans (a share of the clock, or the soft and
// hard limits of search/time_plan.h), the caps, a limited strength's
// level. The stop rules that read them are in search/stop.h.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "search/settings.h"

// The most iterations a search runs.
constexpr int ITERATION_LIMIT = 63;
// A limited strength weighs its best few root moves, each with an exact value.
constexpr int STRENGTH_CANDIDATES = 4;
// The range of the UCI_Elo option.
constexpr int STRENGTH_ELO_MIN = 1000;
constexpr int STRENGTH_ELO_MAX = 1900;

// A playing strength below the engine's own (search/strength.h chooses its move).
struct StrengthLevel {
    int depth;         // the last iteration
    int64_t nodes;     // the search ends once it has searched this many
    int temperature;   // centipawns: a move this much worse is e times less likely
    int largest_loss;  // centipawns: a move worse than the best by more is never played
};

// What a search may spend. Built once by limits_build from a request and
// the settings, for the session, the review and the bench alike; read at
// every periodic check and after every iteration.
struct SearchLimits {
    bool ignore_limits;  // only a stop request ends the search (infinite, ponder)
    bool depth_capped;
    int depth_cap;       // last iteration, in plies
    bool time_capped;
    double time_budget;  // seconds: the normal target for this move
    double time_ceiling; // seconds: the search stops wherever it is
    // The budget and ceiling are the soft and hard limits of
    // search/time_plan.h, and its stop rules apply.
    bool soft_hard_plan = false;
    bool nodes_capped;
    int64_t node_cap;    // the search stops once it has searched this many
    // The root moves to search ("searchmoves"); empty means every legal move.
    MoveList root_moves;
    // How many of the best root moves get an exact value and a report.
    int multipv = 1;
    // A side in check with a single reply searches it a ply deeper.
    bool single_reply_extension = true;
    // The "Frontier Pruning" option: the rules of search/frontier.h.
    bool frontier_pruning = false;
    // The "Tuned Evaluation" option: EVAL_WEIGHTS_TUNED in place of EVAL_WEIGHTS.
    bool tuned_evaluation = false;
    // The "Neural Evaluation" option: the engine's network (eval/nnue.h)
    // evaluates; the weights above are then unused.
    bool neural_evaluation = false;
    // A position that occurred before the root is a draw only on its third
    // occurrence, as the rules say; one inside the tree still at its second.
    bool game_repetition_rule = false;
    // A limited strength (UCI_LimitStrength): the depth and node caps hold
    // even under "infinite" and "ponder", the move is chosen among the
    // lines of the last complete iteration with `strength_draw` (uniform in
    // [0, 1)), and it is not given before `think_time` seconds unless a stop
    // asks for it.
    bool strength_limited = false;
    StrengthLevel strength{};
    double strength_draw = 0.0;
    double think_time = 0.0;
};

// What a search is asked for ("go", the review, the bench); times in seconds. A clock or move time may be
// given as zero or less (an interface whose engine has overstepped), so its
// presence is kept apart from its value; the other numbers are -1 when absent.
struct SearchRequest {
    std::optional<double> wtime, btime;
    double winc = -1, binc = -1;
    std::optional<double> movetime;
    int movestogo = -1;
    int depth = -1;
    int mate = -1;
    bool infinite = false;
    bool ponder = false;
    std::optional<int64_t> nodes;
    // The words after "searchmoves", up to the next keyword, as sent.
    std::vector<std::string> searchmoves;
};

// How a clock (not a move time) becomes the search's time limits.
enum class TimePlan {
    Share,    // a share of the clock as budget, half of it as ceiling
    SoftHard  // the soft and hard limits of search/time_plan.h
};

// Fills the depth cap, the time limits and ignore_limits of `limits` (which
// starts cleared) for the side to move; `ponder_option` is the value of the
// "Ponder" option and `move_overhead` the seconds the interface loses per
// move, taken off the move time, and off the clock once for every move the
// clock is shared by, before anything else.
void limits_from_request(const SearchRequest& request, int side_to_move, bool ponder_option, SearchLimits& limits,
               double move_overhead = 0.0, TimePlan plan = TimePlan::Share);
// The limits of the search a request asks for on the position, built once
// before the search starts: the clock and the caps, the settings that shape
// the search (copied here, so that a setoption during the search changes
// nothing), a limited strength's level drawn from `random`, and the root
// moves searchmoves names.
SearchLimits limits_build(const SearchRequest& request, const EngineSettings& settings, const Board& position,
                          std::mt19937_64& random);

// The level for a rating, held within the option's range; between the
// calibrated ratings the parameters are interpolated.
StrengthLevel strength_level(int elo);
