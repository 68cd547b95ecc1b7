// The full-width principal-variation search below the root.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "board/cells.h"
#include "rules/legal.h"
#include "search/values.h"
#include "search/worker.h"

// Fail-soft alpha-beta value of the worker's board for the side to move. depth is
// in quarter plies, height the distance from the root (1 for the root's
// children); line receives the principal variation, 0-terminated; kind is
// NODE_PV, NODE_CUT or NODE_ALL; a capture onto recapture_cell counts as a
// recapture (0 none).
int search_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, int kind,
                Cell recapture_cell);

// The verification of a null-move cut-off for a side with a single piece:
// a plain search of every move with the check extension only, children as
// all nodes. Writes the move that raised alpha (0 none) into best_move.
int search_verify(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line,
                  Move hash_move, Move& best_move);

// The draws every node tests: the fifty-move rule (unless the side to move
// is mated at exactly 100 plies), one earlier occurrence of the position
// within the reversible stretch, and a recognised dead draw.
bool search_draw(const Board& board, const EvalCaches& caches);

// out = move followed by the child line, terminator included.
void line_prepend(Move* out, const Move* child_line, Move move);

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
