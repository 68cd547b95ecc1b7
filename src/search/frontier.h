// Frontier pruning, the selectivity near the horizon that the "Frontier
// Pruning" option turns on: nodes cut on their static evaluation, nodes that
// drop into quiescence, and moves skipped unsearched. Pure decisions; the
// search supplies the facts and the option's flag.
#pragma once

#include "search/values.h"

// The deepest node any frontier rule looks at.
constexpr int FRONTIER_MAX_DEPTH = 6 * ONE_PLY;
// Static cutoff: the evaluation beats beta by this much per ply left.
constexpr int STATIC_CUTOFF_MAX_DEPTH = 6 * ONE_PLY;
constexpr int STATIC_CUTOFF_MARGIN_PER_PLY = 90;
// Razoring: this far below alpha only a capture can bring the node back.
constexpr int RAZOR_MAX_DEPTH = 2 * ONE_PLY;
constexpr int RAZOR_MARGIN_BASE = 250;
constexpr int RAZOR_MARGIN_PER_PLY = 100;
// Futility: a quiet move gains at most this much positionally per ply left.
constexpr int FUTILITY_MAX_DEPTH = 3 * ONE_PLY;
constexpr int FUTILITY_MARGIN_BASE = 50;
constexpr int FUTILITY_MARGIN_PER_PLY = 100;
// Late moves: after 3 + plies^2 moves the quiet rest of the list is skipped.
constexpr int LATE_MOVE_MAX_DEPTH = 4 * ONE_PLY;
constexpr int LATE_MOVE_BASE = 3;
// Losing captures: skipped when they give up more than this per ply left.
constexpr int SEE_PRUNE_MAX_DEPTH = 3 * ONE_PLY;
constexpr int SEE_PRUNE_MARGIN_PER_PLY = 100;

// A node where the frontier rules may act: not on the principal variation,
// not in check, a window clear of mate scores, and the side to move with a
// piece besides its king (with king and pawns alone, zugzwang and races make
// a static guess unsafe). pieces counts the king.
bool frontier_node_prunable(NodeKind kind, bool in_check, int alpha, int beta, int pieces);
// The static evaluation beats beta by the margin for the depth: the node
// fails high without a search.
bool frontier_static_cutoff(int depth, int static_eval, int beta);
// The static evaluation lies so far below alpha that the node is settled by
// a quiescence search when that search cannot lift it over alpha.
bool frontier_razor(int depth, int static_eval, int alpha);
// A quiet move that gives no check, with searched moves already tried at
// the node: skipped when even the futility margin cannot lift the static
// evaluation over alpha, or when the move comes too late in the list.
bool frontier_skip_quiet(int depth, int static_eval, int alpha, int searched);
// A capture that gives no check and loses see_value (negative) by static
// exchange: skipped when the loss exceeds the margin for the depth.
bool frontier_skip_capture(int depth, int see_value);
