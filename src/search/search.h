// The principal-variation search below the root: one node search and one
// quiescence, templates of a rule set (search/design_rules.h,
// search/frontier_rules.h) that takes the evaluation (search/evaluator.h)
// as its parameter. The pair is chosen once per search, so no node tests an
// option.
#pragma once

#include "search/limits.h"
#include "search/worker.h"

// The node search and quiescence for the options of the limits: "Frontier
// Pruning" picks the rule set; the evaluation is the hand-written one, its
// weights ("Tuned Evaluation") set in the worker's caches.
//
// routines.node(worker, alpha, beta, depth, height, line, kind,
// recapture_cell): fail-soft alpha-beta value of the worker's board for the
// side to move. depth is in quarter plies, height the distance from the
// root (1 for the root's children); line receives the principal variation,
// 0-terminated; kind is NODE_PV, NODE_CUT or NODE_ALL; a capture onto
// recapture_cell counts as a recapture (0 none).
// routines.quiescence(worker, alpha, beta, qdepth, height, line): the same
// for the quiescence search, qdepth 0 at its first ply.
SearchRoutines search_routines(const SearchLimits& limits);
