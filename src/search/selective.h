// The selective rules of the full-width search: when the null move is
// tried and verified, how deep each child is searched (extensions and the
// recapture cell) and how far a late quiet move is reduced.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "search/values.h"

// Null move: the child is searched NULL_MOVE_DEPTH_CUT shallower than the
// node, one ply for the pass plus the three-ply reduction.
constexpr int NULL_MOVE_DEPTH_CUT = 4 * ONE_PLY;
constexpr int NULL_MOVE_MIN_DEPTH = 2 * ONE_PLY;
// Above this depth the static evaluation must reach beta first.
constexpr int NULL_MOVE_EVAL_GATE = 4 * ONE_PLY;
// A null-move cut-off never returns a mate score.
constexpr int NULL_MOVE_VALUE_CAP = SCORE_MATE_BOUND;
// Above this depth a side with a single piece has its cut-off verified,
// zugzwang being likely with so little material, at VERIFY_DEPTH_CUT less.
constexpr int VERIFY_MIN_DEPTH = 5 * ONE_PLY;
constexpr int VERIFY_DEPTH_CUT = 5 * ONE_PLY;
// Internal iterative deepening of a PV node without a hash move.
constexpr int IID_MIN_DEPTH = 3 * ONE_PLY;
constexpr int IID_DEPTH_CUT = 2 * ONE_PLY;
// A capture of a man of about the same value invites a recapture.
constexpr int RECAPTURE_TOLERANCE = 250;
constexpr int REDUCTION_MIN_DEPTH = 3 * ONE_PLY;
constexpr int REDUCTION_MOVES_BEFORE = 3;
// history_ratio thresholds out of 16384: about 60 % and 15 % of tries cut off.
constexpr int REDUCTION_HISTORY_LIMIT = 9830;
constexpr int SECOND_REDUCTION_HISTORY_LIMIT = 2500;

// The null move is tried at two plies or more, outside PV nodes and check,
// when beta is no mate score, the side to move has a piece besides its king
// and pawns and, above four plies, its static evaluation reaches beta (the
// only condition that evaluates the position).
// evaluate() gives the static evaluation within the node's window.
template <class Evaluate>
inline bool null_move_allowed(const Board& board, int beta, int depth, NodeKind kind, bool in_check,
                              Evaluate&& evaluate) {
    if (depth < NULL_MOVE_MIN_DEPTH || kind == NODE_PV || in_check) return false;
    if (beta < -SCORE_MATE_BOUND || beta > SCORE_MATE_BOUND) return false;
    // Pawns do not count: with king and pawns only, zugzwang is the rule.
    if (board.piece_count[board.side_to_move] < 2) return false;
    return depth <= NULL_MOVE_EVAL_GATE || evaluate() >= beta;
}
// A successful null move of a side with a single piece, above five plies.
bool null_move_needs_verification(const Board& board, int depth);

// A child's depth and recapture cell, and whether one of the principal
// variation's flags (pawn to the seventh, recapture) is set.
struct ChildDepth {
    int depth;
    Cell recapture_cell;
    bool flagged;
};

// Single-reply and check extensions everywhere, the flags on the PV only;
// never more than the node's own depth.
ChildDepth child_depth(Board& board, Move move, int depth, NodeKind kind, Cell recapture_cell, bool single_reply);
// The child's depth after the late-move reduction (unchanged when the move
// is not reduced).
int reduced_depth(int depth, const ChildDepth& child, NodeKind kind, bool in_check, int searched_count,
                  int history_ratio);
