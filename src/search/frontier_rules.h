// The rule set that "Frontier Pruning" selects: the default node search
// with the frontier cut-offs and razoring of frontier.h near the horizon,
// futility and late-move pruning that know whether the side's position
// improves, a null move reduced by depth and surplus, late-move reductions
// from a log-log table with a zero-window re-search, the counter move in
// the second killer's place, and delta pruning in the quiescence.
// Eval is the evaluation (search/evaluator.h).
#pragma once

#include <array>
#include <cstdint>

#include "board/cells.h"
#include "rules/see.h"
#include "search/frontier.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/pruned_state.h"
#include "search/qsearch.h"
#include "search/selective.h"
#include "search/worker.h"

constexpr int LMR_TABLE_SIZE = 64;
// Late moves are reduced from this depth and after this many moves.
constexpr int LMR_MIN_PLIES = 3;
constexpr int LMR_MOVES_BEFORE = 2;
constexpr int NULL_MOVE_SURPLUS_PER_PLY = 200;

// Late-move reduction in plies of the moves_tried-th move (1 the first) at a
// node of depth_plies, before the node's adjustments.
int frontier_reduction(int depth_plies, int moves_tried);

// The quiet moves searched before the one that cut off lose what a cut-off
// would have gained, so moves that keep failing sink in the order.
inline void history_penalise(OrderingTables& tables, const Move* searched, int count, int depth_plies,
                             const Board& board) {
    const int loss = depth_plies * depth_plies;
    for (int i = 0; i < count; ++i) {
        if (!move_is_quiet(searched[i], board)) continue;
        uint16_t& score = tables.history[history_index(searched[i], board)];
        score = static_cast<uint16_t>(score > loss ? score - loss : 0);
    }
}

// The null move: off the principal variation, out of check, a side with a
// piece besides its king and pawns, beta no mate, and the static evaluation
// already at beta, so the pass has a chance to hold.
inline bool frontier_null_move_worth_trying(const Board& board, int static_eval, int beta, int depth, NodeKind kind,
                                            bool in_check) {
    if (depth < NULL_MOVE_MIN_DEPTH || kind == NODE_PV || in_check) return false;
    if (beta < -SCORE_MATE_BOUND || beta > SCORE_MATE_BOUND) return false;
    if (board.piece_count[board.side_to_move] < 2) return false;
    return static_eval >= beta;
}

// The pass plus a reduction of three plies, a ply more every six plies of
// depth and every two hundred centipawns over beta, at most three of those.
inline int frontier_null_move_cut(int depth, int static_eval, int beta) {
    const int surplus = (static_eval - beta) / NULL_MOVE_SURPLUS_PER_PLY;
    return NULL_MOVE_DEPTH_CUT + (depth / ONE_PLY / 6) * ONE_PLY + (surplus < 3 ? surplus : 3) * ONE_PLY;
}

// The side's static evaluation is above the one two plies earlier, at its
// own last move: its position is getting better, so pruning can be bolder
// with a node that still falls short and more careful with one that does not.
inline bool position_improving(const PrunedState& state, int static_eval, int height) {
    if (height < 3 || static_eval == PRUNED_NO_EVAL) return false;
    const int before = state.static_eval[height - 2];
    return before == PRUNED_NO_EVAL || static_eval > before;
}

// The frontier's futility and late-move rules; a node whose position is not
// improving skips its late quiet moves after half as many.
inline bool frontier_skip_late_quiet(int depth, int static_eval, int alpha, int searched, bool improving) {
    const int plies = depth / ONE_PLY;
    if (depth <= FUTILITY_MAX_DEPTH && static_eval + FUTILITY_MARGIN_BASE + FUTILITY_MARGIN_PER_PLY * plies <= alpha)
        return true;
    const int late = LATE_MOVE_BASE + plies * plies;
    return depth <= LATE_MOVE_MAX_DEPTH && searched >= (improving ? late : late / 2 + 1);
}

// The reduced depth of a late move: the table's plies, less on the
// principal variation, for killers and for moves that often cut off, more
// for moves that rarely do and at a node whose position is not improving;
// the child keeps at least one ply.
inline int late_move_depth(const ChildDepth& child, int depth, NodeKind kind, int tried, const MovePicker& picker,
                           bool improving) {
    int r = frontier_reduction(depth / ONE_PLY, tried);
    if (!improving) ++r;
    if (kind == NODE_PV) --r;
    if (picker.stage == STAGE_KILLERS) --r;
    if (picker.history_ratio >= REDUCTION_HISTORY_LIMIT) --r;
    if (picker.history_ratio < SECOND_REDUCTION_HISTORY_LIMIT) ++r;
    if (r <= 0) return child.depth;
    const int reduced = child.depth - r * ONE_PLY;
    return reduced < ONE_PLY ? ONE_PLY : reduced;
}

template <class Eval>
struct FrontierRules {
    using Evaluation = Eval;
    // The quiescence takes the table's bounds on a zero window and leaves
    // out captures that cannot bring the value back to alpha.
    static constexpr bool QUIESCENCE_TABLE = true;
    static constexpr bool DELTA_PRUNING = true;
    // A later move is searched with a zero window, again at its full depth
    // when a reduced search beats alpha, and with the full window on the
    // principal variation when it lands inside it.
    static constexpr bool ZERO_WINDOW_RESEARCH = true;

    // The node's static evaluation (PRUNED_NO_EVAL in check), whether the
    // side's position improves, and whether the frontier rules may act here.
    int static_eval;
    bool improving;
    bool frontier;

    // The static evaluation, then the static cut-off and razoring near the
    // horizon: the node's value when one settles it, otherwise SCORE_NONE.
    int before_moves(SearchWorker& worker, NodeFrame& node, Move* line) {
        const Board& board = worker.board;
        // The root plays its moves without telling the nodes.
        if (node.height == 1) worker.pruned.previous_move[1] = PRUNED_NO_MOVE;
        // The margins want the real value: a full window, no lazy exit.
        static_eval = node.in_check ? PRUNED_NO_EVAL : Eval::evaluate(worker, -SCORE_MATE, SCORE_MATE);
        worker.pruned.static_eval[node.height] = static_eval;
        improving = position_improving(worker.pruned, static_eval, node.height);
        frontier = node.depth <= FRONTIER_MAX_DEPTH &&
                   frontier_node_prunable(node.kind, node.in_check, node.alpha, node.beta,
                                          board.piece_count[board.side_to_move]);
        if (!frontier) return SCORE_NONE;
        if (frontier_static_cutoff(improving ? node.depth - ONE_PLY : node.depth, static_eval, node.beta))
            return static_eval;
        if (frontier_razor(node.depth, static_eval, node.alpha)) {
            const int value = qsearch_node<FrontierRules>(worker, node.alpha, node.alpha + 1, 0, node.height, line);
            if (worker.aborted) return 0;
            if (value <= node.alpha) return value;
        }
        return SCORE_NONE;
    }

    // How much shallower the null move's reply is searched; 0 when no null
    // move is tried. No move leads to the reply's height.
    int null_move_cut(SearchWorker& worker, const NodeFrame& node) {
        if (!frontier_null_move_worth_trying(worker.board, static_eval, node.beta, node.depth, node.kind,
                                             node.in_check))
            return 0;
        worker.pruned.previous_move[node.height + 1] = PRUNED_NO_MOVE;
        return frontier_null_move_cut(node.depth, static_eval, node.beta);
    }

    // The refutation of the move before takes the second killer's place.
    void order_moves(SearchWorker& worker, MovePicker& picker, int height) {
        const int previous = worker.pruned.previous_move[height];
        const Move counter = previous != PRUNED_NO_MOVE ? worker.ordering.counter_moves[previous] : MOVE_NONE;
        if (counter != MOVE_NONE && counter != picker.killer1) picker.killer2 = counter;
    }

    // The depth the move is searched to first, or MOVE_SKIPPED. A first
    // move, and any move after a mated value, is always searched, so no
    // mate or stalemate is made up; a checking move is never skipped.
    int move_depth(SearchWorker& worker, const NodeFrame& node, const MovePicker& picker, Move move,
                   const ChildDepth& child, NodeKind kind, int best) {
        const Board& board = worker.board;
        const int depth = node.depth;
        const int searched = node.searched_count;
        const bool quiet = move_is_quiet(move, board);
        if (frontier && searched > 0 && best > -SCORE_MATE_BOUND && child.depth < depth) {
            if (quiet) {
                if (frontier_skip_late_quiet(depth, static_eval, node.alpha, searched, improving))
                    return MOVE_SKIPPED;
            } else if (picker.stage == STAGE_BAD_CAPTURES && frontier_skip_capture(depth, see_move(move, board))) {
                return MOVE_SKIPPED;
            }
        }
        const bool reducible = depth >= LMR_MIN_PLIES * ONE_PLY && !node.in_check && searched >= LMR_MOVES_BEFORE &&
                               child.depth < depth && !child.flagged &&
                               (quiet || picker.stage == STAGE_BAD_CAPTURES);
        const int new_depth =
            reducible ? late_move_depth(child, depth, kind, searched + 1, picker, improving) : child.depth;
        worker.pruned.previous_move[node.height + 1] = history_index(move, board);
        return new_depth;
    }

    // The quiet moves before the cut-off lose history, and the cut-off
    // becomes the counter move of the move before.
    static void record_quiet_cutoff(SearchWorker& worker, const NodeFrame& node, Move best_move, int searched_count) {
        history_penalise(worker.ordering, node.searched, searched_count - 1, node.depth / ONE_PLY, worker.board);
        const int previous = worker.pruned.previous_move[node.height];
        if (previous != PRUNED_NO_MOVE) worker.ordering.counter_moves[previous] = best_move;
    }
};
