// The pruned search that the "Frontier Pruning" option selects: the same
// principal-variation search with the frontier rules near the horizon and
// late-move reductions from a log-log table, re-searched on a fail high. The
// default search stays in search.cpp, untouched by this one.
#pragma once

#include "board/cells.h"
#include "board/move.h"
#include "search/values.h"
#include "search/worker.h"

// Same contract as search_node: fail-soft value of the worker's board,
// depth in quarter plies, height from the root, line receives the PV.
int pruned_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell);


// Late-move reduction in plies of the moves_tried-th move (1 the first) at a
// node of depth_plies, before the node's adjustments.
int pruned_reduction(int depth_plies, int moves_tried);
