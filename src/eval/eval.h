// The static evaluation: material, piece-square sums, pawn structure,
// mobility, king shelter, passed pawns and patterns, each an opening and an
// endgame score (white minus black) blended by the game phase.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

// Lazy exit margin and the number of men (kings aside) that allows it.
constexpr int LAZY_MARGIN = 200;
constexpr int LAZY_MIN_MEN = 15;

struct ScorePair {
    int opening;
    int endgame;
};

// Where eval_position stopped.
enum EvalExit : int { EVAL_EXIT_FULL = 0, EVAL_EXIT_BOTH_CANNOT_WIN = 1, EVAL_EXIT_LAZY = 2 };

// Everything one evaluation computed, term by term, for the trace command.
// Term pairs are white minus black; values after blending are from white's
// view except `result`, which is for the side to move.
struct EvalTrace {
    MaterialEval material_record;
    PawnEval pawn_record;
    ScorePair material;
    ScorePair pst;
    ScorePair pawns;
    ScorePair mobility;
    ScorePair seventh;
    ScorePair shelter;
    ScorePair passers;
    ScorePair patterns;
    ScorePair total;
    bool cannot_win[2];
    int exit;
    int lazy_value;
    int blended;
    bool opposite_bishops;
    int halved;
    bool clipped;
    int clamped;
    int result;
};

// 1 where a colour's piece may move to a cell holding that code: empty
// cells and enemy men; 0 for own men and the edge.
extern int mobility_target[2][256];

void mobility_init();

// The evaluation's one-time initialisation: the pawn table with its rank
// weights, the material table, the piece-square tables and the mobility
// table, in that order. The pawn and material tables take fresh memory each
// time, so it runs once; a position set up before it has zero piece-square
// sums.
void eval_tables_init();

// The value for the side to move, within -29744..29744 except for a lazy
// exit, which returns the unclamped blend when it lies 200 outside the window.
int eval_position(const Board& board, int alpha, int beta);
// The same evaluation, recording every term into the trace.
int eval_position_traced(const Board& board, int alpha, int beta, EvalTrace& trace);

// Fixed patterns: trapped bishops, blocked centre pawns, shut-in rooks.
void eval_patterns(const Board& board, int& opening, int& endgame);
