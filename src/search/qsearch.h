// The quiescence search at the horizon: good captures, quiet checks at its
// first ply, every evasion in check, and standing pat on the evaluation.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "search/worker.h"

// Fail-soft value for the side to move of the worker's board; qdepth is 0
// at the first quiescence ply and falls by ONE_PLY per ply.
int qsearch_node(SearchWorker& worker, int alpha, int beta, int qdepth, int height, Move* line);
