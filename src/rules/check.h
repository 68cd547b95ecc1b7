// Whether a move gives check, and the quiet moves that do.
#pragma once

#include "board/board.h"
#include "board/move.h"

// After the move the opponent's king is attacked. Castling, promotions and
// en passant are played and taken back; other moves are decided in place.
bool move_gives_check(Move move, Board& board);
// Appends the move when playing it checks the opponent (played and taken back).
void add_if_check(MoveList& list, Move move, Board& board);
// Appends every pseudo-legal non-capture, non-promotion, non-castling,
// non-en-passant move that checks: moves uncovering a slider first, then
// direct checks in piece_list order, then pawn pushes.
void gen_quiet_checks(MoveList& list, const Board& board);
