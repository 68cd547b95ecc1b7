// The evaluations a search can call. Each is a type of static functions:
//   int evaluate(SearchWorker&, int alpha, int beta)  the value of
//       worker.board for the side to move, which may exit lazily outside
//       the window;
//   void start(SearchWorker&)  worker.board is the root again, at the start
//       of every pass over the root moves;
//   make, unmake, null_make, null_unmake  every move the search plays on
//       worker.board below and at the root, so that an evaluation with
//       state of its own can follow the board.
// A rule set takes one as its parameter (search/search.h picks the pair
// once per search), so no node tests an option to find its evaluation.
#pragma once

#include "board/makemove.h"
#include "eval/eval.h"
#include "search/worker.h"

// The hand-written evaluation with the weights the worker was given for the
// search (EVAL_WEIGHTS, or EVAL_WEIGHTS_TUNED under "Tuned Evaluation").
struct ClassicEval {
    [[gnu::always_inline]] static int evaluate(SearchWorker& worker, int alpha, int beta) {
        return eval_position(worker.board, alpha, beta, worker.caches);
    }
    // It keeps nothing beside the board.
    static void start(SearchWorker&) {}
    [[gnu::always_inline]] static void make(SearchWorker& worker, Move move, UndoRecord& undo) {
        move_make(worker.board, move, undo);
    }
    [[gnu::always_inline]] static void unmake(SearchWorker& worker, Move move, const UndoRecord& undo) {
        move_unmake(worker.board, move, undo);
    }
    [[gnu::always_inline]] static void null_make(SearchWorker& worker, NullUndo& undo) {
        ::null_make(worker.board, undo);
    }
    [[gnu::always_inline]] static void null_unmake(SearchWorker& worker, const NullUndo& undo) {
        ::null_unmake(worker.board, undo);
    }
};
