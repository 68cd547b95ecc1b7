#include "search/pruned_search.h"

#include <array>

#include "board/makemove.h"
#include "eval/eval.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "rules/see.h"
#include "search/frontier.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/search.h"
#include "search/selective.h"
#include "search/tt.h"

namespace {

constexpr int LMR_TABLE_SIZE = 64;
// Late moves are reduced from this depth and after this many moves.
constexpr int LMR_MIN_PLIES = 3;
constexpr int LMR_MOVES_BEFORE = 2;
constexpr int NULL_MOVE_SURPLUS_PER_PLY = 200;
// A capture in quiescence must be able to bring the value this near alpha.
constexpr int QS_DELTA_MARGIN = 200;

// ln(x) for x >= 1 by the series of atanh, exact enough for a table of
// whole plies and computed by the compiler.
constexpr double constexpr_log(double x) {
    const double y = (x - 1.0) / (x + 1.0);
    const double y2 = y * y;
    double term = y;
    double sum = 0.0;
    for (int k = 1; k < 200; k += 2) {
        sum += term / k;
        term *= y2;
    }
    return 2.0 * sum;
}

using ReductionTable = std::array<std::array<int8_t, LMR_TABLE_SIZE>, LMR_TABLE_SIZE>;

// Reductions grow with the log of the depth times the log of the move's
// place: deep nodes and late moves lose most.
constexpr ReductionTable make_reductions() {
    // Each logarithm once: the compiler's budget of steps is finite.
    std::array<double, LMR_TABLE_SIZE> log{};
    for (int i = 1; i < LMR_TABLE_SIZE; ++i) log[i] = constexpr_log(i);
    ReductionTable table{};
    for (int d = 1; d < LMR_TABLE_SIZE; ++d)
        for (int n = 1; n < LMR_TABLE_SIZE; ++n)
            table[d][n] = static_cast<int8_t>(0.75 + log[d] * log[n] / 2.25);
    return table;
}

constexpr ReductionTable REDUCTIONS = make_reductions();

// The quiet moves searched before the one that cut off lose what a cut-off
// would have gained, so moves that keep failing sink in the order.
void history_penalise(OrderingTables& tables, const Move* searched, int count, int depth_plies, const Board& board) {
    const int loss = depth_plies * depth_plies;
    for (int i = 0; i < count; ++i) {
        if (!move_is_quiet(searched[i], board)) continue;
        uint16_t& score = tables.history[history_index(searched[i], board)];
        score = static_cast<uint16_t>(score > loss ? score - loss : 0);
    }
}

// Bookkeeping of a node that has its best value: ordering statistics and
// the table store.
int node_finish(SearchWorker& worker, int best, Move best_move, const Move* searched, int searched_count,
                int old_alpha, int beta, int depth, int height) {
    search_node_finish(worker, best, best_move, searched, searched_count, old_alpha, beta, depth, height, [&] {
        history_penalise(worker.ordering, searched, searched_count - 1, depth / ONE_PLY, worker.board);
        const int previous = worker.pruned.previous_move[height];
        if (previous != PRUNED_NO_MOVE) worker.ordering.counter_moves[previous] = best_move;
    });
    return best;
}

// The table's bound settles a node off the principal variation; a proven
// mate holds at any depth. SCORE_NONE when it does not.
int table_cutoff(const TransProbe& probe, int alpha, int beta, int depth, int height) {
    const int plies = depth / ONE_PLY;
    int lower_plies = probe.lower_plies;
    int upper_plies = probe.upper_plies;
    if (probe.lower_value > SCORE_MATE_BOUND && lower_plies < plies) lower_plies = plies;
    if (probe.upper_value < -SCORE_MATE_BOUND && upper_plies < plies) upper_plies = plies;
    const int lower = lower_plies >= plies ? score_from_table(probe.lower_value, height) : -SCORE_MATE;
    if (lower >= beta) return lower;
    const int upper = upper_plies >= plies ? score_from_table(probe.upper_value, height) : SCORE_MATE;
    if (upper <= alpha) return upper;
    if (lower == upper) return lower;
    return SCORE_NONE;
}

// The null move: off the principal variation, out of check, a side with a
// piece besides its king and pawns, beta no mate, and the static evaluation
// already at beta, so the pass has a chance to hold.
bool null_move_worth_trying(const Board& board, int static_eval, int beta, int depth, NodeKind kind, bool in_check) {
    if (depth < NULL_MOVE_MIN_DEPTH || kind == NODE_PV || in_check) return false;
    if (beta < -SCORE_MATE_BOUND || beta > SCORE_MATE_BOUND) return false;
    if (board.piece_count[board.side_to_move] < 2) return false;
    return static_eval >= beta;
}

// The pass plus a reduction of three plies, a ply more every six plies of
// depth and every two hundred centipawns over beta, at most three of those.
int null_move_cut(int depth, int static_eval, int beta) {
    const int surplus = (static_eval - beta) / NULL_MOVE_SURPLUS_PER_PLY;
    return NULL_MOVE_DEPTH_CUT + (depth / ONE_PLY / 6) * ONE_PLY + (surplus < 3 ? surplus : 3) * ONE_PLY;
}

// The side's static evaluation is above the one two plies earlier, at its
// own last move: its position is getting better, so pruning can be bolder
// with a node that still falls short and more careful with one that does not.
bool position_improving(const PrunedState& state, int static_eval, int height) {
    if (height < 3 || static_eval == PRUNED_NO_EVAL) return false;
    const int before = state.static_eval[height - 2];
    return before == PRUNED_NO_EVAL || static_eval > before;
}

// The frontier's futility and late-move rules; a node whose position is not
// improving skips its late quiet moves after half as many.
bool skip_quiet(int depth, int static_eval, int alpha, int searched, bool improving) {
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
int late_move_depth(const ChildDepth& child, int depth, NodeKind kind, int tried, const MovePicker& picker,
                    bool improving) {
    int r = pruned_reduction(depth / ONE_PLY, tried);
    if (!improving) ++r;
    if (kind == NODE_PV) --r;
    if (picker.stage == STAGE_KILLERS) --r;
    if (picker.history_ratio >= REDUCTION_HISTORY_LIMIT) --r;
    if (picker.history_ratio < SECOND_REDUCTION_HISTORY_LIMIT) ++r;
    if (r <= 0) return child.depth;
    const int reduced = child.depth - r * ONE_PLY;
    return reduced < ONE_PLY ? ONE_PLY : reduced;
}

// Quiescence of the pruned search: the default one's moves and stand pat,
// plus the table's bounds and delta pruning of captures that cannot bring
// the value back to alpha even with a margin.
int pruned_qsearch(SearchWorker& worker, int alpha, int beta, int qdepth, int height, Move* line) {
    Board& board = worker.board;
    line[0] = MOVE_NONE;
    if (search_count_node(worker, height)) return 0;

    if (search_draw(board, worker.caches, worker.tree_history_start)) return 0;

    const int mate_value = search_mate_distance(board, alpha, beta, height);
    if (mate_value != SCORE_NONE) return mate_value;

    TransProbe probe;
    if (beta - alpha == 1 && tt_probe(*worker.table, board.key, probe)) {
        const int value = table_cutoff(probe, alpha, beta, 0, height);
        if (value != SCORE_NONE) return value;
    }

    CheckInfo checkers;
    check_info_build(checkers, board);
    const bool in_check = checkers.checker_count > 0;
    // A node in check hands its own entry depth on to its children.
    if (in_check) qdepth += ONE_PLY;

    if (height >= HEIGHT_LIMIT) return eval_position(board, alpha, beta, worker.caches);

    int best = SCORE_NONE;
    int stand_pat = 0;
    if (!in_check) {
        const int side = board.side_to_move;
        if (board.piece_count[side] == 1 && bare_king_stalemated(board, side)) return 0;
        stand_pat = eval_position(board, alpha, beta, worker.caches);
        best = stand_pat;
        if (stand_pat > alpha) {
            if (stand_pat >= beta) return stand_pat;
            alpha = stand_pat;
        }
    }
    // Without a piece besides the king, a pawn ending's value lies in its
    // promotions: no capture is too small there.
    const bool delta = !in_check && board.piece_count[board.side_to_move] >= 2;

    const StageSequence sequence = in_check ? SEQUENCE_QS_EVASION : qdepth >= 0 ? SEQUENCE_QS_CHECKS
                                                                                  : SEQUENCE_QS_CAPTURES;
    MovePicker picker;
    picker_init_quiescence(worker, picker, checkers, sequence);
    Move child_line[LINE_CAPACITY];

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        if (delta && picker.stage == STAGE_QS_CAPTURES && !move_is_promotion(move)) {
            const int taken = move_is_en_passant(move) ? PIECE_VALUE[pawn_code_of(board.side_to_move ^ 1)]
                                                       : PIECE_VALUE[board.squares[SQUARE64_TO_CELL[move_to(move)]]];
            if (stand_pat + taken + QS_DELTA_MARGIN <= alpha) continue;
        }
        UndoRecord undo;
        move_make(board, move, undo);
        const int value = -pruned_qsearch(worker, -beta, -alpha, qdepth - ONE_PLY, height + 1, child_line);
        move_unmake(board, move, undo);
        if (worker.aborted) return 0;
        if (value <= best) continue;
        best = value;
        line_prepend(line, child_line, move);
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }

    if (best == SCORE_NONE) return height - SCORE_MATE;
    return best;
}

} // namespace

int pruned_reduction(int depth_plies, int moves_tried) {
    const int d = depth_plies < LMR_TABLE_SIZE ? depth_plies : LMR_TABLE_SIZE - 1;
    const int n = moves_tried < LMR_TABLE_SIZE ? moves_tried : LMR_TABLE_SIZE - 1;
    return REDUCTIONS[d][n];
}

int pruned_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell) {
    if (depth < ONE_PLY) return pruned_qsearch(worker, alpha, beta, 0, height, line);

    Board& board = worker.board;
    line[0] = MOVE_NONE;
    if (search_count_node(worker, height)) return 0;
    // The root plays its moves without telling the nodes.
    if (height == 1) worker.pruned.previous_move[1] = PRUNED_NO_MOVE;

    if (search_draw(board, worker.caches, worker.tree_history_start)) return 0;

    const int mate_value = search_mate_distance(board, alpha, beta, height);
    if (mate_value != SCORE_NONE) return mate_value;

    Move hash_move = MOVE_NONE;
    TransProbe probe;
    if (tt_probe(*worker.table, board.key, probe)) {
        hash_move = probe.move;
        if (kind != NODE_PV) {
            const int value = table_cutoff(probe, alpha, beta, depth, height);
            if (value != SCORE_NONE) return value;
        }
    }

    if (height >= HEIGHT_LIMIT) return eval_position(board, alpha, beta, worker.caches);

    CheckInfo checkers;
    check_info_build(checkers, board);
    const bool in_check = checkers.checker_count > 0;
    const int old_alpha = alpha;
    int best = SCORE_NONE;
    Move best_move = MOVE_NONE;
    Move searched[MOVE_LIST_CAPACITY];
    int searched_count = 0;
    Move child_line[LINE_CAPACITY];

    // The margins want the real value: a full window, no lazy exit.
    const int static_eval = in_check ? PRUNED_NO_EVAL : eval_position(board, -SCORE_MATE, SCORE_MATE, worker.caches);
    worker.pruned.static_eval[height] = static_eval;
    const bool improving = position_improving(worker.pruned, static_eval, height);
    const bool frontier = depth <= FRONTIER_MAX_DEPTH &&
                          frontier_node_prunable(kind, in_check, alpha, beta, board.piece_count[board.side_to_move]);
    if (frontier) {
        if (frontier_static_cutoff(improving ? depth - ONE_PLY : depth, static_eval, beta)) return static_eval;
        if (frontier_razor(depth, static_eval, alpha)) {
            const int value = pruned_qsearch(worker, alpha, alpha + 1, 0, height, line);
            if (worker.aborted) return 0;
            if (value <= alpha) return value;
        }
    }

    if (null_move_worth_trying(board, static_eval, beta, depth, kind, in_check)) {
        NullUndo null_undo;
        null_make(board, null_undo);
        worker.pruned.previous_move[height + 1] = PRUNED_NO_MOVE;
        int value = -pruned_node(worker, -beta, -beta + 1, depth - null_move_cut(depth, static_eval, beta),
                                 height + 1, child_line, child_kind(kind), 0);
        null_unmake(board, null_undo);
        if (worker.aborted) return 0;
        if (value >= beta) {
            if (!null_move_needs_verification(board, depth)) {
                if (value > NULL_MOVE_VALUE_CAP) value = NULL_MOVE_VALUE_CAP;
                return node_finish(worker, value, MOVE_NONE, searched, 0, old_alpha, beta, depth, height);
            }
            Move verified_move = MOVE_NONE;
            const int verified = search_verify(worker, alpha, beta, depth - VERIFY_DEPTH_CUT, height, child_line,
                                               hash_move, verified_move);
            if (worker.aborted) return 0;
            if (verified >= beta) {
                searched[0] = verified_move;
                for (int i = 0; (line[i] = child_line[i]) != MOVE_NONE; ++i) {}
                return node_finish(worker, verified, verified_move, searched, 1, old_alpha, beta, depth, height);
            }
        }
    }

    if (depth >= IID_MIN_DEPTH && kind == NODE_PV && hash_move == MOVE_NONE) {
        // Nothing is stored for a side without a move, so each deepening
        // level would find no move and search itself twice again.
        if (!has_legal_move(board, checkers)) return in_check ? height - SCORE_MATE : 0;
        const int value = pruned_node(worker, alpha, beta, depth - IID_DEPTH_CUT, height, child_line, NODE_PV, 0);
        if (worker.aborted) return 0;
        if (value <= alpha)
            pruned_node(worker, -SCORE_MATE, beta, depth - IID_DEPTH_CUT, height, child_line, NODE_PV, 0);
        if (worker.aborted) return 0;
        hash_move = child_line[0];
    }

    MovePicker picker;
    picker_init(worker, picker, checkers, height, hash_move);
    // The refutation of the move before takes the second killer's place.
    const int previous = worker.pruned.previous_move[height];
    const Move counter = previous != PRUNED_NO_MOVE ? worker.ordering.counter_moves[previous] : MOVE_NONE;
    if (counter != MOVE_NONE && counter != picker.killer1) picker.killer2 = counter;
    const bool single_reply = in_check && picker.list.size == 1 && worker.shared->limits.single_reply_extension;

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        const ChildDepth child = child_depth(board, move, depth, kind, recapture_cell, single_reply);
        const bool quiet = move_is_quiet(move, board);
        // A first move, and any move after a mated value, is always searched,
        // so no mate or stalemate is made up; a checking move is never skipped.
        if (frontier && searched_count > 0 && best > -SCORE_MATE_BOUND && child.depth < depth) {
            if (quiet) {
                if (skip_quiet(depth, static_eval, alpha, searched_count, improving)) continue;
            } else if (picker.stage == STAGE_BAD_CAPTURES && frontier_skip_capture(depth, see_move(move, board))) {
                continue;
            }
        }
        const bool reducible = depth >= LMR_MIN_PLIES * ONE_PLY && !in_check && searched_count >= LMR_MOVES_BEFORE &&
                               child.depth < depth && !child.flagged &&
                               (quiet || picker.stage == STAGE_BAD_CAPTURES);
        const int new_depth = reducible ? late_move_depth(child, depth, kind, searched_count + 1, picker, improving) : child.depth;

        worker.pruned.previous_move[height + 1] = history_index(move, board);
        UndoRecord undo;
        move_make(board, move, undo);
        int value;
        if (best == SCORE_NONE) {
            value = -pruned_node(worker, -beta, -alpha, child.depth, height + 1, child_line,
                                 child_kind(kind), child.recapture_cell);
        } else {
            const NodeKind later_kind = kind == NODE_PV ? NODE_CUT : child_kind(kind);
            value = -pruned_node(worker, -alpha - 1, -alpha, new_depth, height + 1, child_line, later_kind,
                                 child.recapture_cell);
            if (value > alpha && new_depth < child.depth)
                value = -pruned_node(worker, -alpha - 1, -alpha, child.depth, height + 1, child_line, later_kind,
                                     child.recapture_cell);
            if (kind == NODE_PV && value > alpha && value < beta)
                value = -pruned_node(worker, -beta, -alpha, child.depth, height + 1, child_line, NODE_PV,
                                     child.recapture_cell);
        }
        move_unmake(board, move, undo);
        if (worker.aborted) return 0;
        searched[searched_count++] = move;

        if (value > best) {
            best = value;
            line_prepend(line, child_line, move);
            if (value > alpha) {
                best_move = move;
                if (value >= beta) break;
                alpha = value;
            }
        }
        if (kind == NODE_CUT) kind = NODE_ALL;
    }

    if (searched_count == 0) return in_check ? height - SCORE_MATE : 0;
    return node_finish(worker, best, best_move, searched, searched_count, old_alpha, beta, depth, height);
}
