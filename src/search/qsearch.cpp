/*
 * Resolves captures and checks past the horizon so that the evaluation is taken in a quiet
 * position. A node out of check may stop at its static evaluation, while one in check has to try
 * its evasions. Every node plays on the worker's one board, so each make is undone before the loop
 * can return.
 */
#include "search/qsearch.h"

#include "board/makemove.h"
#include "eval/eval.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "search/node.h"
#include "search/picker.h"
#include "search/values.h"

// At or above this quiescence depth, in plies, quiet checks are tried too.
constexpr int QS_CHECK_PLIES = 0;

int qsearch_node(SearchWorker& worker, int alpha, int beta, int qdepth, int height, Move* line) {
    const int settled = search_node_start(worker, alpha, beta, height, line);
    if (settled != SCORE_NONE || worker.aborted) return settled;

    Board& board = worker.board;
    CheckInfo checkers;
    check_info_build(checkers, board);
    bool in_check = checkers.checker_count > 0;
    // A node in check hands its own entry depth on to its children.
    if (in_check) qdepth += ONE_PLY;

    // Bounds the recursion: qdepth only selects the move stages and never ends the search.
    if (height >= HEIGHT_LIMIT) return eval_position(board, alpha, beta, worker.caches);

    int best = SCORE_NONE;
    if (!in_check) {
        int side = board.side_to_move;
        // Comes before standing pat, which would score this draw as material.
        if (board.piece_count[side] == 1 && bare_king_stalemated(board, side)) return 0;
        int stand_pat = eval_position(board, alpha, beta, worker.caches);
        best = stand_pat;
        if (stand_pat > alpha) {
            if (stand_pat >= beta) return stand_pat;
            alpha = stand_pat;
        }
    }

    // Entered at 0 out of check, a node tries quiet checks and its children, at -ONE_PLY, captures
    // only.
    StageSequence sequence = in_check                         ? SEQUENCE_QS_EVASION
                             : qdepth / ONE_PLY >= QS_CHECK_PLIES ? SEQUENCE_QS_CHECKS
                                                               : SEQUENCE_QS_CAPTURES;
    MovePicker picker;
    picker_init_quiescence(worker, picker, checkers, sequence);
    Move child_line[LINE_CAPACITY];

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        UndoRecord undo;
        search_make(worker, move, undo);
        int value = -qsearch_node(worker, -beta, -alpha, qdepth - ONE_PLY, height + 1, child_line);
        search_unmake(worker, move, undo);
        if (worker.aborted) return 0;
        if (value <= best) continue;
        best = value;
        line_prepend(line, child_line, move);
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }

    // Only a node in check gets here without a value. Mate at height 5 scores above mate at height
    // 3, so the losing side prefers the longer defence.
    if (best == SCORE_NONE) return height - SCORE_MATE;
    return best;
}
