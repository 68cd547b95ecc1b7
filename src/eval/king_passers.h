// King shelter and passed pawns: the two terms that need the whole board.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

// Adds white's shelter penalty minus black's to the opening score.
void eval_king_shelter(const Board& board, const MaterialEval& material, int& opening);
// Adds the passed-pawn terms of both colours, white minus black.
void eval_passers(const Board& board, const PawnEval& pawns, int& opening, int& endgame);
