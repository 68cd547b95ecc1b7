// Helpers for the evaluation tests: boards from FEN, traces and the
// colour-flipped twin of a position.
#pragma once

#include "board/board.h"
#include "eval/eval.h"

// A board set from FEN text.
Board eval_board(const char* fen);
// The trace of the evaluation with the widest window.
EvalTrace trace_of(const Board& board);
EvalTrace trace_of(const char* fen);
// Mirrored vertically with colours, side to move, castling and en passant swapped.
Board colour_flipped(const Board& board);
