/*
 * Each child starts one ply below its node; child_depth can restore that ply, and reduced_depth
 * takes plies only from later children that were neither extended nor flagged.
 */
#include "search/selective.h"

#include "board/cells.h"
#include "rules/check.h"

bool null_move_needs_verification(const Board& board, int depth) {
    // The count includes the king, so 2 means one piece besides it.
    return depth > VERIFY_MIN_DEPTH && board.piece_count[board.side_to_move] == 2;
}

ChildDepth child_depth(Board& board, Move move, int depth, NodeKind kind, Cell recapture_cell, bool single_reply) {
    Cell from = SQUARE64_TO_CELL[move_from(move)];
    Cell to = SQUARE64_TO_CELL[move_to(move)];
    int mover = board.squares[from];
    int target = board.squares[to];
    ChildDepth child{depth - ONE_PLY, 0, false};

    int rank = cell_rank(to);
    // Colour needs no test: a pawn never arrives on its own side's starting rank.
    if (piece_is_pawn(mover) && (rank == cell_rank(A7) || rank == cell_rank(A2))) child.flagged = true;
    // Tested first, so a recapture leaves the child's cell at 0 and does not invite another.
    if (to == recapture_cell) {
        child.flagged = true;
    } else if (target != 0) {
        int difference = PIECE_VALUE[target] - PIECE_VALUE[mover];
        if (difference <= RECAPTURE_TOLERANCE && difference >= -RECAPTURE_TOLERANCE) child.recapture_cell = to;
    }

    if (single_reply || move_gives_check(move, board)) child.depth = depth;
    // Off the principal variation the flag adds no depth, but still bars reduction.
    if (kind == NODE_PV && child.flagged && child.depth < depth) child.depth = depth;
    return child;
}

int reduced_depth(int depth, const ChildDepth& child, NodeKind kind, bool in_check, int searched_count,
                  int history_ratio) {
    if (depth < REDUCTION_MIN_DEPTH || kind == NODE_PV || in_check) return child.depth;
    if (searched_count < REDUCTION_MOVES_BEFORE || child.depth >= depth || child.flagged) return child.depth;
    if (history_ratio >= REDUCTION_HISTORY_LIMIT) return child.depth;
    int reduced = child.depth - ONE_PLY;
    // At five plies the child's four become three, then two; at three plies, two become one and
    // stay there.
    if (history_ratio < SECOND_REDUCTION_HISTORY_LIMIT && reduced > ONE_PLY) reduced -= ONE_PLY;
    return reduced;
}
