#include "search/search.h"

#include <type_traits>

#include "board/makemove.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "rules/see.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/pruned_search.h"
#include "search/qsearch.h"
#include "search/selective.h"
#include "search/tt.h"

// search_poll leaves the search by a jump back to the root, which runs no
// destructor: every record a node keeps in its frame must have none.
static_assert(std::is_trivially_destructible_v<CheckInfo> && std::is_trivially_destructible_v<UndoRecord> &&
              std::is_trivially_destructible_v<NullUndo> && std::is_trivially_destructible_v<TransProbe> &&
              std::is_trivially_destructible_v<ChildDepth> && std::is_trivially_destructible_v<MovePicker>);

void line_prepend(Move* out, const Move* child_line, Move move) {
    out[0] = move;
    int i = 0;
    do {
        out[i + 1] = child_line[i];
    } while (child_line[i++] != MOVE_NONE);
}

bool search_draw(const Board& board, const EvalCaches& caches) {
    int reversible = board.reversible_plies;
    if (reversible >= 100 && (reversible > 100 || !is_mated(board))) return true;
    // One earlier occurrence is enough; entries before the reversible
    // stretch, or past what the history holds, cannot repeat.
    if (reversible >= 4) {
        int reach = reversible < board.history_size ? reversible : board.history_size;
        for (int back = 4; back <= reach; back += 2)
            if (board.key_history[board.history_size - back] == board.key) return true;
    }
    return board.total_count < 5 && recog_draw(board, caches.material);
}

static bool has_legal_move(Board& board, const CheckInfo& checkers) {
    MoveList list;
    if (checkers.checker_count > 0) return gen_evasions(list, board, checkers, true, true);
    gen_legal_moves(list, board);
    return list.size > 0;
}

// Bookkeeping of a node that has its best value: ordering statistics and
// the table store.
static int node_finish(SearchWorker& worker, int best, Move best_move, const Move* searched, int searched_count,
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

int search_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, int kind,
                Cell recapture_cell) {
    // "Frontier Pruning" selects the pruned search, which lives on its own.
    if (worker.shared->limits.frontier_pruning)
        return pruned_node(worker, alpha, beta, depth, height, line, kind, recapture_cell);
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
            int plies = depth / ONE_PLY;
            // A proven mate holds at any depth.
            int lower_plies = probe.lower_plies;
            int upper_plies = probe.upper_plies;
            if (probe.lower_value > SCORE_MATE_BOUND && lower_plies < plies) lower_plies = plies;
            if (probe.upper_value < -SCORE_MATE_BOUND && upper_plies < plies) upper_plies = plies;
            int lower = lower_plies >= plies ? score_from_table(probe.lower_value, height) : -SCORE_MATE;
            if (lower >= beta) return lower;
            int upper = upper_plies >= plies ? score_from_table(probe.upper_value, height) : SCORE_MATE;
            if (upper <= alpha) return upper;
            if (lower == upper) return lower;
        }
    }

    if (height >= HEIGHT_LIMIT) return eval_position(board, alpha, beta, worker.caches);

    CheckInfo checkers;
    check_info_build(checkers, board);
    bool in_check = checkers.checker_count > 0;
    int old_alpha = alpha;
    int best = SCORE_NONE;
    Move best_move = MOVE_NONE;
    Move searched[MOVE_LIST_CAPACITY];
    int searched_count = 0;
    Move child_line[LINE_CAPACITY];

    if (null_move_allowed(board, worker.caches, alpha, beta, depth, kind, in_check)) {
        NullUndo null_undo;
        null_make(board, null_undo);
        int value = -search_node(worker, -beta, -beta + 1, depth - NULL_MOVE_DEPTH_CUT, height + 1, child_line,
                                 -kind, 0);
        null_unmake(board, null_undo);
        if (value >= beta) {
            if (!null_move_needs_verification(board, depth)) {
                if (value > NULL_MOVE_VALUE_CAP) value = NULL_MOVE_VALUE_CAP;
                return node_finish(worker, value, MOVE_NONE, searched, 0, old_alpha, beta, depth, height);
            }
            Move verified_move = MOVE_NONE;
            int verified = search_verify(worker, alpha, beta, depth - VERIFY_DEPTH_CUT, height, child_line,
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
        int value = search_node(worker, alpha, beta, depth - IID_DEPTH_CUT, height, child_line, NODE_PV, 0);
        if (value <= alpha)
            search_node(worker, -SCORE_MATE, beta, depth - IID_DEPTH_CUT, height, child_line, NODE_PV, 0);
        hash_move = child_line[0];
    }

    MovePicker picker;
    picker_init(worker, picker, checkers, height, hash_move);
    bool single_reply = in_check && picker.list.size == 1 && worker.shared->limits.single_reply_extension;

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        ChildDepth child = child_depth(board, move, depth, kind, recapture_cell, single_reply);
        int new_depth = reduced_depth(depth, child, kind, in_check, searched_count, picker.history_ratio);
        bool reduced = new_depth < child.depth;

        UndoRecord undo;
        move_make(board, move, undo);
        int value;
        if (kind == NODE_PV) {
            if (best == SCORE_NONE) {
                value = -search_node(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_PV,
                                     child.recapture_cell);
            } else {
                value = -search_node(worker, -alpha - 1, -alpha, new_depth, height + 1, child_line, NODE_CUT,
                                     child.recapture_cell);
                if (value > alpha)
                    value = -search_node(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_PV,
                                         child.recapture_cell);
            }
        } else {
            value = -search_node(worker, -beta, -alpha, new_depth, height + 1, child_line, -kind,
                                 child.recapture_cell);
            if (reduced && value > best)
                value = -search_node(worker, -beta, -alpha, child.depth, height + 1, child_line, -kind,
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

int search_verify(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line,
                  Move hash_move, Move& best_move) {
    Board& board = worker.board;
    line[0] = MOVE_NONE;
    search_count_node(worker, height);

    CheckInfo checkers;
    check_info_build(checkers, board);
    best_move = MOVE_NONE;
    int best = SCORE_NONE;
    MovePicker picker;
    picker_init(worker, picker, checkers, height, hash_move);
    Move child_line[LINE_CAPACITY];

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        int new_depth = move_gives_check(move, board) ? depth : depth - ONE_PLY;
        UndoRecord undo;
        move_make(board, move, undo);
        int value = -search_node(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_ALL, 0);
        move_unmake(board, move, undo);
        if (value <= best) continue;
        best = value;
        line_prepend(line, child_line, move);
        if (value > alpha) {
            alpha = value;
            best_move = move;
            if (value >= beta) return value;
        }
    }
    // Only called for a side not in check: no move means stalemate.
    return best == SCORE_NONE ? 0 : best;
}
