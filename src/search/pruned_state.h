// What the pruned search ("Frontier Pruning" on) keeps per worker beside
// the ordering tables: the static evaluation of every height, so a node
// knows whether its side's position improved over two plies.
#pragma once

#include "search/values.h"

// Marks a height whose side was in check: it has no static evaluation.
constexpr int PRUNED_NO_EVAL = -32768;

struct PrunedState {
    int static_eval[HEIGHT_LIMIT + 1];
};
