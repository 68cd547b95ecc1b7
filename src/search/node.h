// What every node of the search and of the quiescence does first, and the
// line and draw helpers both use; below search.cpp and qsearch.cpp.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "eval/eval.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "search/ordering.h"
#include "search/tt.h"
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

// Nothing more to learn from a cut-off.
struct NoCutoffRecord {
    void operator()() const {}
};

// The end of a node that has its best value: the best move's ordering
// statistics and the table store, a lower bound above the old alpha and an
// upper one below beta. A search that learns more from a quiet move's
// cut-off passes what it records then. Inlined: both searches end every
// node here.
template <typename CutoffRecord = NoCutoffRecord>
[[gnu::always_inline]] inline void search_node_finish(SearchWorker& worker, int best, Move best_move,
                                                      const Move* searched, int searched_count, int old_alpha,
                                                      int beta, int depth, int height,
                                                      CutoffRecord&& on_quiet_cutoff = {}) {
    const Board& board = worker.board;
    if (best_move != MOVE_NONE) {
        record_best_move(worker.ordering, best_move, depth / ONE_PLY, height, board);
        if (best >= beta && move_is_quiet(best_move, board)) {
            record_cutoff(worker.ordering, searched, searched_count, best_move, board);
            on_quiet_cutoff();
        }
    }
    const int lower = best > old_alpha ? score_to_table(best, height) : TT_LOWER_NONE;
    const int upper = best < beta ? score_to_table(best, height) : TT_UPPER_NONE;
    tt_store(*worker.table, board.key, best_move, depth / ONE_PLY, lower, upper);
}
