// The pruned search that the "Frontier Pruning" option selects: the same
// principal-variation search with the frontier rules near the horizon. The
// default search stays in search.cpp, untouched by this one.
#pragma once

#include "board/cells.h"
#include "board/move.h"
#include "search/values.h"
#include "search/worker.h"

// Same contract as search_node: fail-soft value of the worker's board,
// depth in quarter plies, height from the root, line receives the PV.
int pruned_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, int kind,
                Cell recapture_cell);

