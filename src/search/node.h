// What every node of the search and of the quiescence does first, and the
// line and draw helpers both use; below search.cpp and qsearch.cpp.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "eval/eval.h"
#include "rules/attack.h"
#include "rules/legal.h"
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
// within the reversible stretch, and a recognised dead draw.
bool search_draw(const Board& board, const EvalCaches& caches);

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
    if (search_draw(worker.board, worker.caches)) return 0;
    return search_mate_distance(worker.board, alpha, beta, height);
}
