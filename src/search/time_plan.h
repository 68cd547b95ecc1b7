// The soft and hard time plan of the opt-in engine (Frontier Pruning on): a soft
// limit after which no new iteration starts, stretched while the root is
// unsettled and shrunk once its best move has held for a few iterations,
// and a hard limit that ends the search wherever it is.
#pragma once

#include "board/move.h"

// Seconds for one move.
struct SoftHardLimits {
    double soft;  // before any stretch or shrink
    double hard;
};

// What the rules remember of the finished iterations of one search.
struct SoftHardState {
    Move best_move;       // of the last finished iteration; MOVE_NONE before one
    int settled;          // iterations since the best move last changed
    int previous_value;
};

// The limits of a clock reading: `clock` and `increment` in seconds,
// `moves_to_go` 0 when the clock is not shared by a move count, and
// `overhead` the seconds the interface loses on every move. The hard limit
// never reaches past the clock less the overhead and a reserve.
SoftHardLimits soft_hard_limits(double clock, double increment, int moves_to_go, double overhead);

// The factor on the soft limit after an iteration: `settled` iterations
// with the same best move, `value_fall` centipawns lost since the last.
double soft_hard_scale(int settled, int value_fall);

// Takes a finished iteration's best move and value; returns its soft limit
// in seconds, at most the hard one.
double soft_hard_iteration_done(SoftHardState& state, Move best_move, int value, const SoftHardLimits& limits);
