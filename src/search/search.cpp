#include "search/search.h"

#include "board/makemove.h"
#include "eval/eval.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "rules/see.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/pruned_search.h"
#include "search/qsearch.h"
#include "search/selective.h"
#include "search/tt.h"

namespace {

// The steps of a node are functions for their names, not for calls: the
// node runs millions of times a second.
#define NODE_STEP [[gnu::always_inline]] inline

// What a node knows when its moves are searched.
struct NodeFrame {
    int alpha;
    int beta;
    int old_alpha;
    int depth;
    int height;
    NodeKind kind;
    CheckInfo checkers;
    bool in_check;
    Move hash_move;
    Move searched[MOVE_LIST_CAPACITY];
    int searched_count;
};

NODE_STEP int node_finish(SearchWorker& worker, const NodeFrame& node, int best, Move best_move, int searched_count) {
    search_node_finish(worker, best, best_move, node.searched, searched_count, node.old_alpha, node.beta, node.depth,
                       node.height);
    return best;
}

// The table's bounds off the principal variation: a bound deep enough (or a
// proven mate, which holds at any depth) that settles the node gives its
// value; SCORE_NONE otherwise.
NODE_STEP int table_cutoff(const TransProbe& probe, const NodeFrame& node) {
    if (node.kind == NODE_PV) return SCORE_NONE;
    int plies = node.depth / ONE_PLY;
    int lower_plies = probe.lower_plies;
    int upper_plies = probe.upper_plies;
    if (probe.lower_value > SCORE_MATE_BOUND && lower_plies < plies) lower_plies = plies;
    if (probe.upper_value < -SCORE_MATE_BOUND && upper_plies < plies) upper_plies = plies;
    int lower = lower_plies >= plies ? score_from_table(probe.lower_value, node.height) : -SCORE_MATE;
    if (lower >= node.beta) return lower;
    int upper = upper_plies >= plies ? score_from_table(probe.upper_value, node.height) : SCORE_MATE;
    if (upper <= node.alpha) return upper;
    if (lower == upper) return lower;
    return SCORE_NONE;
}

// The null move: the side to move passes, and a reply search that still
// fails high cuts the node off (verified for a side with a single piece).
// The node's value on a cut-off, otherwise SCORE_NONE.
NODE_STEP int null_move_cutoff(SearchWorker& worker, NodeFrame& node, Move* line, Move* child_line) {
    Board& board = worker.board;
    if (!null_move_allowed(board, worker.caches, node.alpha, node.beta, node.depth, node.kind, node.in_check))
        return SCORE_NONE;
    NullUndo null_undo;
    search_null_make(worker, null_undo);
    int value = -search_node(worker, -node.beta, -node.beta + 1, node.depth - NULL_MOVE_DEPTH_CUT, node.height + 1,
                             child_line, child_kind(node.kind), 0);
    search_null_unmake(worker, null_undo);
    if (worker.aborted) return 0;
    if (value < node.beta) return SCORE_NONE;
    if (!null_move_needs_verification(board, node.depth)) {
        if (value > NULL_MOVE_VALUE_CAP) value = NULL_MOVE_VALUE_CAP;
        return node_finish(worker, node, value, MOVE_NONE, 0);
    }
    Move verified_move = MOVE_NONE;
    int verified = search_verify(worker, node.alpha, node.beta, node.depth - VERIFY_DEPTH_CUT, node.height,
                                 child_line, node.hash_move, verified_move);
    if (worker.aborted) return 0;
    if (verified < node.beta) return SCORE_NONE;
    node.searched[0] = verified_move;
    for (int i = 0; (line[i] = child_line[i]) != MOVE_NONE; ++i) {}
    return node_finish(worker, node, verified, verified_move, 1);
}

// Internal iterative deepening: a principal-variation node without a table
// move searches itself shallower for one. The node's value when it has no
// move at all, otherwise SCORE_NONE.
NODE_STEP int internal_deepening(SearchWorker& worker, NodeFrame& node, Move* child_line) {
    if (node.depth < IID_MIN_DEPTH || node.kind != NODE_PV || node.hash_move != MOVE_NONE)
        return SCORE_NONE;
    // Nothing is stored for a side without a move, so each deepening level
    // would find no move and search itself twice again.
    if (!has_legal_move(worker.board, node.checkers)) return node.in_check ? node.height - SCORE_MATE : 0;
    const int depth = node.depth - IID_DEPTH_CUT;
    int value = search_node(worker, node.alpha, node.beta, depth, node.height, child_line, NODE_PV, 0);
    if (worker.aborted) return 0;
    if (value <= node.alpha)
        search_node(worker, -SCORE_MATE, node.beta, depth, node.height, child_line, NODE_PV, 0);
    if (worker.aborted) return 0;
    node.hash_move = child_line[0];
    return SCORE_NONE;
}

// One child searched: off the principal variation at the reduced depth and,
// when that beats the best, again at the full one; on it, the first child
// with the full window and every later one with a zero window first.
NODE_STEP int search_child(SearchWorker& worker, const NodeFrame& node, NodeKind kind, int best, const ChildDepth& child,
                 int new_depth, Move* child_line) {
    const int alpha = node.alpha;
    const int beta = node.beta;
    const int height = node.height + 1;
    if (kind == NODE_PV) {
        if (best == SCORE_NONE)
            return -search_node(worker, -beta, -alpha, new_depth, height, child_line, NODE_PV,
                                child.recapture_cell);
        int value = -search_node(worker, -alpha - 1, -alpha, new_depth, height, child_line, NODE_CUT,
                                 child.recapture_cell);
        if (worker.aborted || value <= alpha) return value;
        return -search_node(worker, -beta, -alpha, new_depth, height, child_line, NODE_PV,
                            child.recapture_cell);
    }
    int value = -search_node(worker, -beta, -alpha, new_depth, height, child_line, child_kind(kind),
                             child.recapture_cell);
    if (worker.aborted || new_depth >= child.depth || value <= best) return value;
    return -search_node(worker, -beta, -alpha, child.depth, height, child_line, child_kind(kind),
                        child.recapture_cell);
}

#undef NODE_STEP

}  // namespace

int search_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell) {
    // "Frontier Pruning" selects the pruned search, which lives on its own.
    if (worker.shared->limits.frontier_pruning)
        return pruned_node(worker, alpha, beta, depth, height, line, kind, recapture_cell);
    if (depth < ONE_PLY) return qsearch_node(worker, alpha, beta, 0, height, line);

    const int settled = search_node_start(worker, alpha, beta, height, line);
    if (settled != SCORE_NONE || worker.aborted) return settled;

    Board& board = worker.board;
    NodeFrame node;
    node.alpha = alpha;
    node.beta = beta;
    node.old_alpha = alpha;
    node.depth = depth;
    node.height = height;
    node.kind = kind;
    node.hash_move = MOVE_NONE;
    node.searched_count = 0;

    TransProbe probe;
    if (tt_probe(*worker.table, board.key, probe)) {
        node.hash_move = probe.move;
        const int value = table_cutoff(probe, node);
        if (value != SCORE_NONE) return value;
    }

    if (height >= HEIGHT_LIMIT) return eval_position(board, alpha, beta, worker.caches);

    check_info_build(node.checkers, board);
    node.in_check = node.checkers.checker_count > 0;
    int best = SCORE_NONE;
    Move best_move = MOVE_NONE;
    Move child_line[LINE_CAPACITY];

    int value = null_move_cutoff(worker, node, line, child_line);
    if (value != SCORE_NONE || worker.aborted) return value;
    value = internal_deepening(worker, node, child_line);
    if (value != SCORE_NONE || worker.aborted) return value;

    MovePicker picker;
    picker_init(worker, picker, node.checkers, height, node.hash_move);
    bool single_reply = node.in_check && picker.list.size == 1 && worker.shared->limits.single_reply_extension;

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        ChildDepth child = child_depth(board, move, depth, kind, recapture_cell, single_reply);
        int new_depth = reduced_depth(depth, child, kind, node.in_check, node.searched_count, picker.history_ratio);

        UndoRecord undo;
        search_make(worker, move, undo);
        value = search_child(worker, node, kind, best, child, new_depth, child_line);
        search_unmake(worker, move, undo);
        if (worker.aborted) return 0;
        node.searched[node.searched_count++] = move;

        if (value > best) {
            best = value;
            line_prepend(line, child_line, move);
            if (value > node.alpha) {
                best_move = move;
                if (value >= beta) break;
                node.alpha = value;
            }
        }
        if (kind == NODE_CUT) kind = NODE_ALL;
    }

    if (node.searched_count == 0) return node.in_check ? height - SCORE_MATE : 0;
    return node_finish(worker, node, best, best_move, node.searched_count);
}

int search_verify(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line,
                  Move hash_move, Move& best_move) {
    Board& board = worker.board;
    line[0] = MOVE_NONE;
    best_move = MOVE_NONE;
    if (search_count_node(worker, height)) return 0;

    CheckInfo checkers;
    check_info_build(checkers, board);
    int best = SCORE_NONE;
    MovePicker picker;
    picker_init(worker, picker, checkers, height, hash_move);
    Move child_line[LINE_CAPACITY];

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        int new_depth = move_gives_check(move, board) ? depth : depth - ONE_PLY;
        UndoRecord undo;
        search_make(worker, move, undo);
        int value = -search_node(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_ALL, 0);
        search_unmake(worker, move, undo);
        if (worker.aborted) return 0;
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
