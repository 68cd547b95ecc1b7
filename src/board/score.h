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

// Moves to mate for a mate score (negative when mated), else 0.
constexpr int mate_distance(int value) {
    if (value > SCORE_MATE_BOUND) return (SCORE_MATE + 1 - value) / 2;
    if (value < -SCORE_MATE_BOUND) return -((SCORE_MATE + value) / 2);
    return 0;
}
