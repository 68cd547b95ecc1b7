// The evaluation of one position, term by term, as the "eval" tool prints it.
#pragma once

#include "board/board.h"
#include "eval/eval.h"

// Prints the position's FEN, every term of the trace and the steps that
// turn their sum into the value.
void eval_trace_print(const Board& board, const char* fen, const EvalTrace& trace);
