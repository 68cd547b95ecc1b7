#include "search/pruned_search.h"

#include "board/makemove.h"
#include "eval/eval.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "rules/see.h"
#include "search/frontier.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/qsearch.h"
#include "search/search.h"
#include "search/selective.h"
#include "search/tt.h"

namespace {

// Bookkeeping of a node that has its best value: ordering statistics and
// the table store.
int node_finish(SearchWorker& worker, int best, Move best_move, const Move* searched, int searched_count,
                int old_alpha, int beta, int depth, int height) {
    const Board& board = worker.board;
    if (best_move != MOVE_NONE) {
        record_best_move(worker.ordering, best_move, depth / ONE_PLY, height, board);
        if (best >= beta && move_is_quiet(best_move, board))
            record_cutoff(worker.ordering, searched, searched_count, best_move, board);
    }
    int lower = best > old_alpha ? score_to_table(best, height) : TT_LOWER_NONE;
    int upper = best < beta ? score_to_table(best, height) : TT_UPPER_NONE;
    tt_store(*worker.table, board.key, best_move, depth / ONE_PLY, lower, upper);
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

bool has_legal_move(Board& board, const CheckInfo& checkers) {
    MoveList list;
    if (checkers.checker_count > 0) return gen_evasions(list, board, checkers, true, true);
    gen_legal_moves(list, board);
    return list.size > 0;
}

} // namespace


int pruned_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, int kind,
                Cell recapture_cell) {
    if (depth < ONE_PLY) return qsearch_node(worker, alpha, beta, 0, height, line);

    Board& board = worker.board;
    line[0] = MOVE_NONE;
    search_count_node(worker, height);

    if (search_draw(board, worker.caches)) return 0;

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

    // The frontier margins want the real value: a full window, no lazy exit.
    const bool frontier = depth <= FRONTIER_MAX_DEPTH &&
                          frontier_node_prunable(kind, in_check, alpha, beta, board.piece_count[board.side_to_move]);
    const int static_eval = frontier ? eval_position(board, -SCORE_MATE, SCORE_MATE, worker.caches) : 0;
    if (frontier) {
        if (frontier_static_cutoff(depth, static_eval, beta)) return static_eval;
        if (frontier_razor(depth, static_eval, alpha)) {
            const int value = qsearch_node(worker, alpha, alpha + 1, 0, height, line);
            if (value <= alpha) return value;
        }
    }

    if (null_move_allowed(board, worker.caches, alpha, beta, depth, kind, in_check)) {
        NullUndo null_undo;
        null_make(board, null_undo);
        int value = -pruned_node(worker, -beta, -beta + 1, depth - NULL_MOVE_DEPTH_CUT, height + 1, child_line,
                                 -kind, 0);
        null_unmake(board, null_undo);
        if (value >= beta) {
            if (!null_move_needs_verification(board, depth)) {
                if (value > NULL_MOVE_VALUE_CAP) value = NULL_MOVE_VALUE_CAP;
                return node_finish(worker, value, MOVE_NONE, searched, 0, old_alpha, beta, depth, height);
            }
            Move verified_move = MOVE_NONE;
            const int verified = search_verify(worker, alpha, beta, depth - VERIFY_DEPTH_CUT, height, child_line,
                                               hash_move, verified_move);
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
        if (value <= alpha)
            pruned_node(worker, -SCORE_MATE, beta, depth - IID_DEPTH_CUT, height, child_line, NODE_PV, 0);
        hash_move = child_line[0];
    }

    MovePicker picker;
    picker_init(worker, picker, checkers, height, hash_move);
    const bool single_reply = in_check && picker.list.size == 1 && worker.shared->limits.single_reply_extension;

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        const ChildDepth child = child_depth(board, move, depth, kind, recapture_cell, single_reply);
        const bool quiet = move_is_quiet(move, board);
        // A first move, and any move after a mated value, is always searched,
        // so no mate or stalemate is made up; a checking move is never skipped.
        if (frontier && searched_count > 0 && best > -SCORE_MATE_BOUND && child.depth < depth) {
            if (quiet) {
                if (frontier_skip_quiet(depth, static_eval, alpha, searched_count)) continue;
            } else if (picker.stage == STAGE_BAD_CAPTURES && frontier_skip_capture(depth, see_move(move, board))) {
                continue;
            }
        }
        const int new_depth = reduced_depth(depth, child, kind, in_check, searched_count, picker.history_ratio);
        const bool reduced = new_depth < child.depth;

        UndoRecord undo;
        move_make(board, move, undo);
        int value;
        if (kind == NODE_PV) {
            if (best == SCORE_NONE) {
                value = -pruned_node(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_PV,
                                     child.recapture_cell);
            } else {
                value = -pruned_node(worker, -alpha - 1, -alpha, new_depth, height + 1, child_line, NODE_CUT,
                                     child.recapture_cell);
                if (value > alpha)
                    value = -pruned_node(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_PV,
                                         child.recapture_cell);
            }
        } else {
            value = -pruned_node(worker, -beta, -alpha, new_depth, height + 1, child_line, -kind,
                                 child.recapture_cell);
            if (reduced && value > best)
                value = -pruned_node(worker, -beta, -alpha, child.depth, height + 1, child_line, -kind,
                                     child.recapture_cell);
        }
        move_unmake(board, move, undo);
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
