// Depths, lines and node kinds of the search; the score bounds stand in
// board/score.h, below the evaluation.
#pragma once

#include "board/score.h"

// Depths travel in quarter plies; every change is a whole ply.
constexpr int ONE_PLY = 4;
// No node is searched at this height or beyond; it is evaluated.
constexpr int HEIGHT_LIMIT = 255;
// A line is a 0-terminated array of moves of this capacity.
constexpr int LINE_CAPACITY = 256;

// Node kinds: principal variation, expected cut, expected all.
enum NodeKind { NODE_PV, NODE_CUT, NODE_ALL };

// The children of an expected cut node are expected all nodes and the other
// way round; a principal variation's first child is one too.
constexpr NodeKind child_kind(NodeKind kind) {
    return kind == NODE_CUT ? NODE_ALL : kind == NODE_ALL ? NODE_CUT : NODE_PV;
}

// What a best line's value is: at most, at least or exactly the true one.
enum Bound { BOUND_NONE, BOUND_UPPER, BOUND_LOWER, BOUND_EXACT };
