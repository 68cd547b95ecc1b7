// King shelter and passed pawns: the two terms that need the whole board.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/weights.h"

// Adds white's shelter penalty minus black's to the opening score.
template <typename Weights>
void eval_king_shelter(const Board& board, const MaterialEval& material, int& opening, Weights weights);
// Adds the passed-pawn terms of both colours, white minus black.
template <typename Weights>
void eval_passers(const Board& board, const PawnEval& pawns, int& opening, int& endgame, Weights weights);
