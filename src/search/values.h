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
constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = -1;
