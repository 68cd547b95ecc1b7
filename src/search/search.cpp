#include "search/search.h"

#include "board/makemove.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "search/design_rules.h"
#include "search/evaluator.h"
#include "search/frontier_rules.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/qsearch.h"
#include "search/selective.h"
#include "search/tt.h"

namespace {

// The steps of a node are functions for their names, not for calls: the
// node runs millions of times a second.
#define NODE_STEP [[gnu::always_inline]] inline

template <class Rules>
int search_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell);

// The verification of a null-move cut-off for a side with a single piece:
// a plain search of every move with the check extension only, children as
// all nodes. Writes the move that raised alpha (0 none) into best_move.
template <class Rules>
int search_verify(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, Move hash_move,
                  Move& best_move) {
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
        Rules::Evaluation::make(worker, move, undo);
        int value = -search_node<Rules>(worker, -beta, -alpha, new_depth, height + 1, child_line, NODE_ALL, 0);
        Rules::Evaluation::unmake(worker, move, undo);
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

// The null move: the side to move passes, and a reply search that still
// fails high cuts the node off (verified for a side with a single piece).
// The node's value on a cut-off, otherwise SCORE_NONE.
template <class Rules>
NODE_STEP int null_move_cutoff(SearchWorker& worker, Rules& rules, NodeFrame& node, Move* line, Move* child_line) {
    Board& board = worker.board;
    const int cut = rules.null_move_cut(worker, node);
    if (cut == 0) return SCORE_NONE;
    NullUndo null_undo;
    Rules::Evaluation::null_make(worker, null_undo);
    int value = -search_node<Rules>(worker, -node.beta, -node.beta + 1, node.depth - cut, node.height + 1,
                                    child_line, child_kind(node.kind), 0);
    Rules::Evaluation::null_unmake(worker, null_undo);
    if (worker.aborted) return 0;
    if (value < node.beta) return SCORE_NONE;
    if (!null_move_needs_verification(board, node.depth)) {
        if (value > NULL_MOVE_VALUE_CAP) value = NULL_MOVE_VALUE_CAP;
        return search_node_finish<Rules>(worker, node, value, MOVE_NONE, 0);
    }
    Move verified_move = MOVE_NONE;
    const int verified = search_verify<Rules>(worker, node.alpha, node.beta, node.depth - VERIFY_DEPTH_CUT,
                                              node.height, child_line, node.hash_move, verified_move);
    if (worker.aborted) return 0;
    if (verified < node.beta) return SCORE_NONE;
    node.searched[0] = verified_move;
    for (int i = 0; (line[i] = child_line[i]) != MOVE_NONE; ++i) {}
    return search_node_finish<Rules>(worker, node, verified, verified_move, 1);
}

// Internal iterative deepening: a principal-variation node without a table
// move searches itself shallower for one. The node's value when it has no
// move at all, otherwise SCORE_NONE.
template <class Rules>
NODE_STEP int internal_deepening(SearchWorker& worker, NodeFrame& node, Move* child_line) {
    if (node.depth < IID_MIN_DEPTH || node.kind != NODE_PV || node.hash_move != MOVE_NONE) return SCORE_NONE;
    // Nothing is stored for a side without a move, so each deepening level
    // would find no move and search itself twice again.
    if (!has_legal_move(worker.board, node.checkers)) return node.in_check ? node.height - SCORE_MATE : 0;
    const int depth = node.depth - IID_DEPTH_CUT;
    int value = search_node<Rules>(worker, node.alpha, node.beta, depth, node.height, child_line, NODE_PV, 0);
    if (worker.aborted) return 0;
    if (value <= node.alpha)
        search_node<Rules>(worker, -SCORE_MATE, node.beta, depth, node.height, child_line, NODE_PV, 0);
    if (worker.aborted) return 0;
    node.hash_move = child_line[0];
    return SCORE_NONE;
}

// One child searched, first to new_depth. Off the principal variation a
// reduced child that beats the best is searched again at its full depth; on
// it, the first child gets the full window and every later one a zero
// window first.
template <class Rules>
NODE_STEP int search_child(SearchWorker& worker, const NodeFrame& node, NodeKind kind, int best,
                           const ChildDepth& child, int new_depth, Move* child_line) {
    const int alpha = node.alpha;
    const int beta = node.beta;
    const int height = node.height + 1;
    const Cell cell = child.recapture_cell;
    if (kind == NODE_PV) {
        if (best == SCORE_NONE)
            return -search_node<Rules>(worker, -beta, -alpha, new_depth, height, child_line, NODE_PV, cell);
        int value = -search_node<Rules>(worker, -alpha - 1, -alpha, new_depth, height, child_line, NODE_CUT, cell);
        if (worker.aborted || value <= alpha) return value;
        return -search_node<Rules>(worker, -beta, -alpha, new_depth, height, child_line, NODE_PV, cell);
    }
    int value = -search_node<Rules>(worker, -beta, -alpha, new_depth, height, child_line, child_kind(kind), cell);
    if (worker.aborted || new_depth >= child.depth || value <= best) return value;
    return -search_node<Rules>(worker, -beta, -alpha, child.depth, height, child_line, child_kind(kind), cell);
}

// One child searched with the zero-window re-searches: the first at its
// full depth and window; a later one with a zero window at new_depth, again
// at its full depth when it beats alpha there, and on the principal
// variation with the full window when it lands inside it.
template <class Rules>
NODE_STEP int search_child_zero_window(SearchWorker& worker, const NodeFrame& node, NodeKind kind, int best,
                                       const ChildDepth& child, int new_depth, Move* child_line) {
    const int alpha = node.alpha;
    const int beta = node.beta;
    const int height = node.height + 1;
    const Cell cell = child.recapture_cell;
    if (best == SCORE_NONE)
        return -search_node<Rules>(worker, -beta, -alpha, child.depth, height, child_line, child_kind(kind), cell);
    const NodeKind later_kind = kind == NODE_PV ? NODE_CUT : child_kind(kind);
    int value = -search_node<Rules>(worker, -alpha - 1, -alpha, new_depth, height, child_line, later_kind, cell);
    if (value > alpha && new_depth < child.depth)
        value = -search_node<Rules>(worker, -alpha - 1, -alpha, child.depth, height, child_line, later_kind, cell);
    if (kind == NODE_PV && value > alpha && value < beta)
        value = -search_node<Rules>(worker, -beta, -alpha, child.depth, height, child_line, NODE_PV, cell);
    return value;
}

#undef NODE_STEP

template <class Rules>
int search_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell) {
    if (depth < ONE_PLY) return qsearch_node<Rules>(worker, alpha, beta, 0, height, line);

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
        // Off the principal variation only.
        if (kind != NODE_PV) {
            const int value = table_cutoff(probe, alpha, beta, depth, height);
            if (value != SCORE_NONE) return value;
        }
    }

    if (height >= HEIGHT_LIMIT) return Rules::Evaluation::evaluate(worker, alpha, beta);

    check_info_build(node.checkers, board);
    node.in_check = node.checkers.checker_count > 0;
    int best = SCORE_NONE;
    Move best_move = MOVE_NONE;
    Move child_line[LINE_CAPACITY];

    Rules rules;
    int value = rules.before_moves(worker, node, line);
    if (value != SCORE_NONE || worker.aborted) return value;
    value = null_move_cutoff(worker, rules, node, line, child_line);
    if (value != SCORE_NONE || worker.aborted) return value;
    value = internal_deepening<Rules>(worker, node, child_line);
    if (value != SCORE_NONE || worker.aborted) return value;

    MovePicker picker;
    picker_init(worker, picker, node.checkers, height, node.hash_move);
    rules.order_moves(worker, picker, height);
    const bool single_reply = node.in_check && picker.list.size == 1 && worker.shared->limits.single_reply_extension;

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        const ChildDepth child = child_depth(board, move, depth, kind, recapture_cell, single_reply);
        const int new_depth = rules.move_depth(worker, node, picker, move, child, kind, best);
        if (new_depth == MOVE_SKIPPED) continue;

        UndoRecord undo;
        Rules::Evaluation::make(worker, move, undo);
        if constexpr (Rules::ZERO_WINDOW_RESEARCH)
            value = search_child_zero_window<Rules>(worker, node, kind, best, child, new_depth, child_line);
        else
            value = search_child<Rules>(worker, node, kind, best, child, new_depth, child_line);
        Rules::Evaluation::unmake(worker, move, undo);
        if (worker.aborted) return 0;
        node.searched[node.searched_count++] = move;

        if (value > best) {
            best = value;
            line_prepend(line, child_line, move);
            if (value > node.alpha) {
                best_move = move;
                if (value >= node.beta) break;
                node.alpha = value;
            }
        }
        if (kind == NODE_CUT) kind = NODE_ALL;
    }

    if (node.searched_count == 0) return node.in_check ? height - SCORE_MATE : 0;
    return search_node_finish<Rules>(worker, node, best, best_move, node.searched_count);
}

template <class Rules>
constexpr SearchRoutines ROUTINES{&search_node<Rules>, &qsearch_node<Rules>, &Rules::Evaluation::start,
                                  &Rules::Evaluation::make, &Rules::Evaluation::unmake};

}  // namespace

SearchRoutines search_routines(const SearchLimits& limits) {
    if (limits.frontier_pruning) return ROUTINES<FrontierRules<ClassicEval>>;
    return ROUTINES<DesignRules<ClassicEval>>;
}
