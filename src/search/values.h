// Values, depths and lines shared by the search, the table and the evaluation.
#pragma once

// Mate scores count from the root: a side checkmated at height h scores
// h - SCORE_MATE, so a nearer mate is worth more to the winner.
constexpr int SCORE_MATE = 30000;
// Beyond plus or minus this bound a value is a mate score; every static
// evaluation lies within it.
constexpr int SCORE_MATE_BOUND = 29744;
// The best value of a node before any move has been searched.
constexpr int SCORE_NONE = -32767;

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
