// What the frontier rule set ("Frontier Pruning" on) keeps per worker beside
// the ordering tables: the static evaluation of every height, so a node
// knows whether its side's position improved over two plies, and the move
// that led to it, whose refutation is tried early.
#pragma once

#include "search/values.h"

// Marks a height whose side was in check: it has no static evaluation.
constexpr int PRUNED_NO_EVAL = -32768;

// No move led to the height (the root's children, a null move).
constexpr int PRUNED_NO_MOVE = -1;

struct PrunedState {
    int static_eval[HEIGHT_LIMIT + 1];
    // History index of the move that led to each height.
    int previous_move[HEIGHT_LIMIT + 2];
};
