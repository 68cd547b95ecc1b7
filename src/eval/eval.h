// The static evaluation: material, piece-square sums, pawn structure,
// mobility, king shelter, passed pawns and patterns, each an opening and an
// endgame score (white minus black) blended by the game phase.
#pragma once

#include <array>

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/weights.h"

// Lazy exit margin and the number of men (kings aside) that allows it.
constexpr int LAZY_MARGIN = 200;
constexpr int LAZY_MIN_MEN = 15;

struct ScorePair {
    int opening;
    int endgame;

    constexpr ScorePair& operator+=(ScorePair other) {
        opening += other.opening;
        endgame += other.endgame;
        return *this;
    }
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

// The pawn and material records one search thread has computed, and the
// weights it evaluates with. Each worker owns its caches, so threads never
// write each other's slots; the records are a memo only, so a cache without
// memory gives the same values. Records of different weight sets have
// different keys, so switching weights needs no clearing.
struct EvalCaches {
    PawnTable pawns;
    MaterialTable material;
    const EvalWeights* weights = &EVAL_WEIGHTS;
};

inline constexpr EvalCaches EVAL_NO_CACHES{PAWN_NO_TABLE, MATERIAL_NO_TABLE, &EVAL_WEIGHTS};

// Both caches with fresh zeroed slots.
void eval_caches_allocate(EvalCaches& caches);
// The same, or false, both caches without memory, when the system has none.
bool eval_caches_try_allocate(EvalCaches& caches);
// Gives both caches' slots back; they only compute afterwards.
void eval_caches_release(EvalCaches& caches);

// The value for the side to move, within -29744..29744 except for a lazy
// exit, which returns the unclamped blend when it lies 200 outside the window.
// The search passes its worker's caches; tools and tests may go without.
int eval_position(const Board& board, int alpha, int beta, const EvalCaches& caches = EVAL_NO_CACHES);
// The same evaluation, recording every term into the trace.
int eval_position_traced(const Board& board, int alpha, int beta, EvalTrace& trace,
                         const EvalCaches& caches = EVAL_NO_CACHES);

// Fixed patterns: trapped bishops, blocked centre pawns, shut-in rooks.
template <typename Weights>
void eval_patterns(const Board& board, int& opening, int& endgame, Weights weights);
