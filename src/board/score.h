// Score bounds shared by the evaluation, the search and the table.
#pragma once

// Mate scores count from the root: a side checkmated at height h scores
// h - SCORE_MATE, so a nearer mate is worth more to the winner.
constexpr int SCORE_MATE = 30000;
// Beyond plus or minus this bound a value is a mate score; every static
// evaluation lies within it.
constexpr int SCORE_MATE_BOUND = 29744;
// The best value of a node before any move has been searched.
constexpr int SCORE_NONE = -32767;
