// What every node of the search and of the quiescence does first and last,
// the node's frame, and the line and draw helpers; below the rule sets and
// the search.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "eval/eval.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "search/ordering.h"
#include "search/tt.h"
#include "search/stop.h"
#include "search/values.h"
#include "search/worker.h"

// Whether the side to move has a move at all: evasions when in check.
inline bool has_legal_move(Board& board, const CheckInfo& checkers) {
    MoveList list;
    if (checkers.checker_count > 0) return gen_evasions(list, board, checkers, true, true);
    gen_legal_moves(list, board);
    return list.size > 0;
}

// out = move followed by the child line, terminator included.
void line_prepend(Move* out, const Move* child_line, Move move);

// The draws every node tests: the fifty-move rule (unless the side to move
// is mated at exactly 100 plies), one earlier occurrence of the position
// within the reversible stretch, and a recognised dead draw. An occurrence
// before `tree_start` (an index of the key history) is one of the game's
// and needs a second one with it; 0 counts every occurrence as the tree's.
bool search_draw(const Board& board, const EvalCaches& caches, int tree_start);

// No mate can come sooner than the one the height still allows: the side to
// move is mated here at the soonest, or mates on the next ply. Narrows the
// window to those bounds; the node's value when that closes it, otherwise
// SCORE_NONE. The mate test runs only when the first bound would count.
inline int search_mate_distance(const Board& board, int& alpha, int& beta, int height) {
    int bound = height - (SCORE_MATE - 2);
    if (bound > alpha) {
        if (is_mated(board)) bound = height - SCORE_MATE;
        if (bound > alpha) {
            alpha = bound;
            if (alpha >= beta) return alpha;
        }
    }
    bound = SCORE_MATE - 1 - height;
    if (bound < beta) {
        beta = bound;
        if (beta <= alpha) return beta;
    }
    return SCORE_NONE;
}

// The start of every node: an empty line, the node counted (and the
// periodic check made), the draws and the mate-distance bounds. The node's
// value when one of them settles it, otherwise SCORE_NONE; 0 when the
// search must end (the caller sees worker.aborted).
inline int search_node_start(SearchWorker& worker, int& alpha, int& beta, int height, Move* line) {
    line[0] = MOVE_NONE;
    if (search_count_node(worker, height)) return 0;
    if (search_draw(worker.board, worker.caches, worker.tree_history_start)) return 0;
    return search_mate_distance(worker.board, alpha, beta, height);
}

// What a node knows when its moves are searched; the finish and the rule
// sets read it.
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

// What a rule set's move_depth returns for a move it leaves unsearched.
constexpr int MOVE_SKIPPED = -1;

// The table's bounds: a bound deep enough (or a proven mate, which holds at
// any depth) that settles the window gives its value; SCORE_NONE otherwise.
inline int table_cutoff(const TransProbe& probe, int alpha, int beta, int depth, int height) {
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

// The end of a node that has its best value, its first searched_count
// moves searched: the best move's ordering statistics and the table store,
// a lower bound above the old alpha and an upper one below beta. A rule set
// that learns more from a quiet move's cut-off records it in
// Rules::record_quiet_cutoff. Inlined: every node ends here.
template <class Rules>
[[gnu::always_inline]] inline int search_node_finish(SearchWorker& worker, const NodeFrame& node, int best,
                                                     Move best_move, int searched_count) {
    const Board& board = worker.board;
    const int plies = node.depth / ONE_PLY;
    if (best_move != MOVE_NONE) {
        record_best_move(worker.ordering, best_move, plies, node.height, board);
        if (best >= node.beta && move_is_quiet(best_move, board)) {
            record_cutoff(worker.ordering, node.searched, searched_count, best_move, board);
            Rules::record_quiet_cutoff(worker, node, best_move, searched_count);
        }
    }
    const int lower = best > node.old_alpha ? score_to_table(best, node.height) : TT_LOWER_NONE;
    const int upper = best < node.beta ? score_to_table(best, node.height) : TT_UPPER_NONE;
    tt_store(*worker.table, board.key, best_move, plies, lower, upper);
    return best;
}
