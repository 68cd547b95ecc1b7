// The quiescence search at the horizon: good captures, quiet checks at its
// first ply, every evasion in check, and standing pat on the evaluation;
// what the rule set adds (table bounds, delta pruning) is chosen by its
// constants. A template of the rule set, instantiated by search.cpp.
#pragma once

#include "board/board.h"
#include "board/cells.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "search/node.h"
#include "search/picker.h"
#include "search/tt.h"
#include "search/values.h"
#include "search/worker.h"

// At or above this quiescence depth, in plies, quiet checks are tried too.
constexpr int QS_CHECK_PLIES = 0;
// Delta pruning: a capture must be able to bring the value this near alpha.
constexpr int QS_DELTA_MARGIN = 200;

// Fail-soft value for the side to move of the worker's board; qdepth is 0
// at the first quiescence ply and falls by ONE_PLY per ply.
template <class Rules>
int qsearch_node(SearchWorker& worker, int alpha, int beta, int qdepth, int height, Move* line) {
    const int settled = search_node_start(worker, alpha, beta, height, line);
    if (settled != SCORE_NONE || worker.aborted) return settled;

    Board& board = worker.board;
    if constexpr (Rules::QUIESCENCE_TABLE) {
        TransProbe probe;
        if (beta - alpha == 1 && tt_probe(*worker.table, board.key, probe)) {
            const int value = table_cutoff(probe, alpha, beta, 0, height);
            if (value != SCORE_NONE) return value;
        }
    }

    CheckInfo checkers;
    check_info_build(checkers, board);
    const bool in_check = checkers.checker_count > 0;
    // A node in check hands its own entry depth on to its children.
    if (in_check) qdepth += ONE_PLY;

    if (height >= HEIGHT_LIMIT) return Rules::Evaluation::evaluate(worker, alpha, beta);

    int best = SCORE_NONE;
    int stand_pat = 0;
    if (!in_check) {
        const int side = board.side_to_move;
        if (board.piece_count[side] == 1 && bare_king_stalemated(board, side)) return 0;
        stand_pat = Rules::Evaluation::evaluate(worker, alpha, beta);
        best = stand_pat;
        if (stand_pat > alpha) {
            if (stand_pat >= beta) return stand_pat;
            alpha = stand_pat;
        }
    }
    // Without a piece besides the king, a pawn ending's value lies in its
    // promotions: no capture is too small there.
    const bool delta = Rules::DELTA_PRUNING && !in_check && board.piece_count[board.side_to_move] >= 2;

    const StageSequence sequence = in_check                             ? SEQUENCE_QS_EVASION
                                   : qdepth / ONE_PLY >= QS_CHECK_PLIES ? SEQUENCE_QS_CHECKS
                                                                        : SEQUENCE_QS_CAPTURES;
    MovePicker picker;
    picker_init_quiescence(worker, picker, checkers, sequence);
    Move child_line[LINE_CAPACITY];

    for (Move move = picker_next(picker); move != MOVE_NONE; move = picker_next(picker)) {
        if (delta && picker.stage == STAGE_QS_CAPTURES && !move_is_promotion(move)) {
            const int taken = move_is_en_passant(move) ? PIECE_VALUE[pawn_code_of(board.side_to_move ^ 1)]
                                                       : PIECE_VALUE[board.squares[SQUARE64_TO_CELL[move_to(move)]]];
            if (stand_pat + taken + QS_DELTA_MARGIN <= alpha) continue;
        }
        UndoRecord undo;
        Rules::Evaluation::make(worker, move, undo);
        const int value = -qsearch_node<Rules>(worker, -beta, -alpha, qdepth - ONE_PLY, height + 1, child_line);
        Rules::Evaluation::unmake(worker, move, undo);
        if (worker.aborted) return 0;
        if (value <= best) continue;
        best = value;
        line_prepend(line, child_line, move);
        if (value > alpha) {
            if (value >= beta) return value;
            alpha = value;
        }
    }

    if (best == SCORE_NONE) return height - SCORE_MATE;
    return best;
}
