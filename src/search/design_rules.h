// The default rule set of the node search: the null move of selective.h
// with its fixed reduction, late quiet moves a ply or two shallower, a
// reduced child searched again at its full depth when it beats the best,
// and a quiescence of stand pat, captures and first-ply checks only.
// Eval is the evaluation (search/evaluator.h).
#pragma once

#include "search/node.h"
#include "search/picker.h"
#include "search/selective.h"
#include "search/worker.h"

template <class Eval>
struct DesignRules {
    using Evaluation = Eval;
    // The quiescence reads no table bounds and prunes no capture.
    static constexpr bool QUIESCENCE_TABLE = false;
    static constexpr bool DELTA_PRUNING = false;
    // A reduced child is searched again at its full depth only when it
    // beats the best, with the same window.
    static constexpr bool ZERO_WINDOW_RESEARCH = false;

    // Nothing settles a node before its null move.
    int before_moves(SearchWorker&, NodeFrame&, Move*) { return SCORE_NONE; }

    // How much shallower the null move's reply is searched; 0 when no null
    // move is tried.
    int null_move_cut(SearchWorker& worker, const NodeFrame& node) {
        const auto evaluate = [&] { return Eval::evaluate(worker, node.alpha, node.beta); };
        return null_move_allowed(worker.board, node.beta, node.depth, node.kind, node.in_check, evaluate)
                   ? NULL_MOVE_DEPTH_CUT
                   : 0;
    }

    // The picker's moves stand as they are.
    void order_moves(SearchWorker&, MovePicker&, int) {}

    // The depth the move is searched to first; no move is skipped.
    int move_depth(SearchWorker&, const NodeFrame& node, const MovePicker& picker, Move, const ChildDepth& child,
                   NodeKind kind, int) {
        return reduced_depth(node.depth, child, kind, node.in_check, node.searched_count, picker.history_ratio);
    }

    // Nothing more to learn from a cut-off.
    static void record_quiet_cutoff(SearchWorker&, const NodeFrame&, Move, int) {}
};
